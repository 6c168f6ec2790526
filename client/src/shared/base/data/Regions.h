// The named regions of the world, read from "regions.mul" into a table by
// region number once at start-up and freed at exit. Nothing else reads the
// table yet; it is kept for lookup by number.
//
// The file comes in three record versions, told apart by its first uint16:
// below 0xFACE the file starts with the first record (version 0, 58-byte
// records); 0xFACE is version 1 (103-byte records after the mark); above it
// version 2 (107-byte records after the mark).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

constexpr int kRegionSlotCount = 8192;
constexpr uint16_t kRegionVersionMark = 0xFACE;
constexpr int kRegionNameLength = 40;
constexpr int kRegionRecordSize[3] = {58, 103, 107};

struct RegionRecord {
  std::string name;            // at most 40 characters
  int16_t values[6] = {};      // in file order
  std::string text;            // at most 40 characters; empty for version 0
  int16_t extra[3] = {};       // zero where the version lacks them
  uint8_t flag = 0;
  int16_t further = 0;         // version 2 only
};

// One entry of the speech command table: a command number and its word; the
// table ends with number -1.
struct SpeechCommandEntry {
  int32_t number;
  const char* word;
};

class RegionManager {
 public:
  // Clears the table, reads the file and looks the word "goto" up in the
  // speech command table (null: no table) for the region command index.
  static void startup(const SpeechCommandEntry* commands);
  // Frees every record.
  static void shutdown();

  // Reads the file into the table. A missing file is one warning and an
  // empty table; the records read before a truncated one are kept; a
  // region number outside the table is ignored; a later record of the same
  // number replaces the earlier one.
  static void readRegionsIntoMemory();

  // The record of a region number, or null.
  static const RegionRecord* GetRegion(int number);
  static int RegionCount();
  // The record version of the file last read (0-2), -1 when none was read.
  static int FileVersion();
  // The position of "goto" in the speech command table, -1 when absent.
  static int RegionCommandIndex();
};

// The position of `word` in a speech command table (ended by number -1), or
// -1.
int FindSpeechCommand(const SpeechCommandEntry* commands, const char* word);
