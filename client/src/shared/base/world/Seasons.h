// Seasons: the server announces one and the client changes the look of the
// land and of vegetation by substituting graphics when map tiles and statics
// are made. Only tiles and statics made afterwards take the new look, so the
// season packet's handler drops those around the player to have them made
// again. Main thread only.
#pragma once

#include <cstdint>

class Seasons {
 public:
  static constexpr int32_t kStartSeason = 1;
  static constexpr int32_t kSeasonCount = 5;        // 0..4
  static constexpr int32_t kLandTableSeasons = 4;   // season 4 keeps every land graphic
  static constexpr int32_t kLandGraphics = 16384;
  static constexpr int32_t kDesolation = 4;

  // The land graphic of the current season; tables built on the first call;
  // a graphic outside 0..16383 is returned unchanged.
  static int32_t GetLandGraphic(int32_t graphic);
  // The static graphic of the current season; seasons 1 and 3 and graphics
  // not listed are unchanged.
  static int32_t GetStaticGraphic(int32_t graphic);

  static int32_t Current() { return current_; }
  // The season packet's value: 5 or more (or below 0) becomes 0; season 4
  // is taken only when the application allows it, else the season stays.
  static void SetFromPacket(int32_t value, bool desolationAllowed);
  // A stored connection's season, or 0 for a login's world reset.
  static void Set(int32_t season);

  // Season 1 again (tests).
  static void ResetForTests() { current_ = kStartSeason; }

 private:
  static inline int32_t current_ = kStartSeason;
};
