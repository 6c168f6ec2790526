// The object property cache: every object the server describes by a
// property list (a revision and lines of localised string number + tab
// separated arguments) has an entry here, keyed by serial. The manager
// decides which lists to ask for, keeps at most kMaxOutstanding requests in
// flight from the world frame, and turns a cached list into the title and
// body texts the property window, the vendor windows and single clicks show.
//
// Program-wide state, main thread only. Times are the platform's millisecond
// ticks and are compared by unsigned differences, so the 32-bit wrap of the
// clock is harmless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CObj;

class CItemPropManager {
 public:
  // Trim by kTrimCount entries whenever a new serial would join a cache that
  // holds more than kMaxEntries.
  static constexpr size_t kMaxEntries = 20000;
  static constexpr size_t kTrimCount = 2000;
  static constexpr int kMaxOutstanding = 15;
  static constexpr uint32_t kRequestExpiryMs = 1500;
  // List states.
  static constexpr uint8_t kStateFilled = 0;
  static constexpr uint8_t kStateAwaiting = 4;
  // Lines with a special meaning to the texts.
  static constexpr uint32_t kAmountLine = 1050039;      // "~1_NUMBER~ ~2_ITEMNAME~"
  static constexpr uint32_t kStrengthLine = 1061170;    // strength requirement

  struct Line {
    uint32_t number = 0;
    bool hasText = false;   // a null argument text stays null
    std::u16string text;
  };
  struct PropertyList {
    int32_t revision = 0;
    uint8_t state = kStateFilled;
    std::vector<Line> lines;
  };

  static bool NeedsUpdate(uint32_t serial, int32_t revision);
  static void QueueRequest(uint32_t serial);
  // World objects lying directly in the world are marked awaiting and asked
  // for when clicked; everything else is queued.
  static void RequestOnDemand(uint32_t serial);
  static void ResetEntry(uint32_t serial);
  static bool IsAwaitingList(uint32_t serial);
  static void DropEntry(uint32_t serial);
  // A null text is stored as null.
  static void AddProperty(uint32_t serial, int32_t revision, uint32_t number, const char16_t* text);
  static void OnPropertyList(uint32_t serial);
  // The world frame's request step.
  static void Update();
  static void GetPropertyText(uint32_t serial, std::u16string& out, bool centred, bool keepAmount);
  static void GetTooltipText(uint32_t serial, std::u16string& out, bool centred, bool quiet);
  static int GetLineCount(uint32_t serial);
  static bool HasProperties(CObj* object);
  static void Prune(size_t n);
  static void ClearAll();
  static void FlushPending();
  static void RequeueAwaiting();

  // Read-only views for the windows and tests.
  static const PropertyList* Find(uint32_t serial);
  static bool HasEntry(uint32_t serial);
  static size_t EntryCount();
  static size_t PendingCount();
  static bool IsPending(uint32_t serial);
  static bool IsSent(uint32_t serial);

  // Empties everything; start-up and exit.
  static void startup();
  static void shutdown();
};
