// The part lists of house customisation: six text files that list, in sets,
// the art pieces a house may be built from (one wall style, one floor
// pattern, one door, one staircase, one decoration, one teleporter). The
// design state loads them at start-up and again at every design start; the
// components window shows their sets page by page, with the set id as the
// page number.
//
// Each file begins with two header lines that are not read; every later line
// is one set, a row of decimal integers separated by blanks. A row counts
// only when it holds exactly its kind's number of integers and nothing else,
// so a short, long or garbled row is dropped rather than guessed at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum HousePartKind : int32_t {
  kPartWalls = 1,
  kPartFloors = 2,
  kPartDoors = 3,
  kPartStairs = 4,
  kPartMisc = 5,
  kPartTeleporters = 6,
};

struct HousePartSet {
  static constexpr int kMaxPieces = 16;
  // Lines are read into a buffer of this size, at most 254 characters each.
  static constexpr size_t kLineBuffer = 256;
  // The block piece of a stairs set is kept as piece 9.
  static constexpr int kStairBlockIndex = 8;

  // The integers of a row of the kind (walls 15, floors 17, doors 9, stairs
  // 14, misc 11, teleporters 17); 0 for an unknown kind.
  static int IntegersPerRow(HousePartKind kind);
  // The kind's pieces (8 or 16; walls without their alternates).
  static int PiecesOf(HousePartKind kind);

  // Reads the row in the kind's column order; false unless the line holds
  // exactly the kind's number of integers.
  bool Parse(HousePartKind kind, const char* line);

  HousePartKind kind = kPartWalls;
  int32_t id = 0;
  int32_t pieces[kMaxPieces] = {};
  // Walls and misc: the category, and the head flag (nonzero: piece 5 is the
  // category's icon).
  int32_t category = 0;
  int32_t headFlag = 0;
  // Walls: alternate pieces 1 to 4.
  int32_t alternates[4] = {};
  // Stairs: the staircase multis, one per direction.
  int32_t multis[4] = {};
};

class HousePartList {
 public:
  // The sets of the file in file order; an empty list when the file cannot
  // be opened.
  static HousePartList Load(const char* fileName, HousePartKind kind);
  // The same from a file's text (tests and fuzzing).
  static HousePartList LoadText(const char* text, size_t size, HousePartKind kind);
  void Clear() { sets.clear(); }

  HousePartKind kind = kPartWalls;
  std::vector<HousePartSet> sets;
};

// The file of each kind: walls.txt, floors.txt, doors.txt, stairs.txt,
// misc.txt, teleprts.txt.
const char* HousePartFileName(HousePartKind kind);

// Hands `visit` the lines of a text as a 256-byte line buffer takes them
// (at most 254 characters, the rest of a longer line comes as the next
// line), the line-end characters cut off; the part lists and suppinfo.txt
// read the same way.
template <class Visit>
void ForEachPartLine(const char* text, size_t size, Visit visit) {
  char line[HousePartSet::kLineBuffer];
  size_t at = 0;
  while (at < size) {
    size_t n = 0;
    while (at < size && n < HousePartSet::kLineBuffer - 2) {
      const char c = text[at++];
      if (c == '\n') break;
      line[n++] = c;
    }
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) --n;
    line[n] = '\0';
    visit(line);
  }
}

// A blank between the words of a row of the part and support files (a
// space or a control blank other than the line's end).
bool IsRowBlank(char c);

// Exactly `count` blank-separated decimal integers of 32 bits make up the
// line; anything else (a word, one integer too few or too many) is false.
bool ReadRowIntegers(const char* line, int32_t* out, int count);

// The whole text of a data file found through the file manager; false when
// it cannot be opened.
bool ReadPartFile(const char* fileName, std::vector<char>* out);
