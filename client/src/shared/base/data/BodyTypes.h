// Body types and body conversion.
//
// A mobile's body number selects its animation, and bodies differ in how
// their animations are laid out. The fixed body-type table gives each body
// below 2000 an animation type 0-4 (or leaves it unset); the predicates
// below tell the frame choice which actions a body has and how to fold the
// ones it lacks. The body-conversion table, read from "bodyconv.def",
// redirects a body to a body of the second or third animation set.
#pragma once

#include <cstdint>

// The body-type table.
constexpr int kBodyTypeCount = 2000;
constexpr int32_t kBodyTypeUnset = -1;

// The raw entry: 0-4, or -1 when unset (also for bodies of 2000 and above).
int32_t GetRawBodyAnimType(int body);
// 0-4; an unset entry reads as 4.
int32_t GetBodyAnimType(int body);
bool IsBodyAnimType2(int body);
bool IsBodyAnimType3(int body);
// Below 400, or a raw entry of 0 or 2.
bool BodyIsCreatureType(int body);

bool BodyUsesLargeAnimLayout(int body);
bool BodyUsesSmallAnimLayout(int body);
bool BodyUsesAction19(int body);        // body 46 only while the second set is off
bool BodyHasSingleAction(int body);
bool BodyHasAction12(int body);         // raw entry 3 or 4, or a fixed set
bool BodyMapsAction21To10(int body);
bool BodyMapsAction4To5(int body);
bool BodyRemapsAction11To17(int body);
bool BodyFoldsActions7To16(int body);
bool BodyUsesGroup8Set(int body);
bool IsBody5(int body);

// The body-conversion table.
struct BodyConvEntry {
  int32_t secondSetBody = -1;   // -1: none
  int32_t thirdSetBody = -1;
};

class BodyConvTable {
 public:
  static constexpr int kSize = 16384;
  // Bodies below this may be redirected to another animation set.
  static constexpr int kRedirectLimit = 2048;

  // The entry of a body; a body outside the table has none.
  static const BodyConvEntry& Get(int body);
  static void Set(int body, const BodyConvEntry& entry);
  // Every entry back to none.
  static void Clear();
};

// Reads "bodyconv.def" from the installation folder: "body second third" per
// line, "#" starts a comment line. A missing file leaves every entry none;
// a line without three numbers, or a body outside the table, is skipped.
void LoadBodyConvTable();

// Which animation set a body is read from, and as which body: set 1 (the
// second) or 2 (the third) when the body is below 2048, that set is enabled
// by the server and the table redirects the body there; else set 0 and the
// body itself. The frame choice passes the set to SetAnimFileSelector.
struct BodyAnimSource {
  int set = 0;
  int body = 0;
};
BodyAnimSource ResolveBodyAnimSource(int body);
// True when ResolveBodyAnimSource would leave the first set.
bool IsBodyRedirected(int body);
