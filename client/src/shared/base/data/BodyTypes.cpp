/*
 * Answers, for a body number, how its animations are laid out, which actions it has and which
 * animation set supplies them. Range lists are expanded at compile time into two constant byte
 * tables indexed by body, one holding a type and the other membership bits, so most questions cost
 * one index and one test. A third table, of redirects, starts empty and is filled at run time from
 * a file. Resolving a body's source combines that table with the sets currently enabled, so its
 * answer can change while the program runs, and edits to the table are announced through
 * DataChanges.
 */
#include "data/BodyTypes.h"

#include <array>
#include <cstdio>
#include <vector>

#include "app/ServerFeatures.h"
#include "data/DataChanges.h"
#include "data/GameFiles.h"

namespace {

// Both ends belong to the range, so {24, 24} is a single body. The last body must stay below
// kBodyTypeCount: the loops that expand the ranges index without a check, and a larger number
// stops the build.
struct BodyRange {
  int first, last;
};

// The animation types, as ranges of bodies. Bodies in none of them stay
// unset, which the type reads as 4 but some predicates tell apart from an
// explicit 4.
constexpr BodyRange kType0[] = {
    {1, 4}, {7, 22}, {24, 24}, {26, 26}, {28, 28}, {30, 31}, {33, 33}, {35, 36}, {38, 51},
    {53, 62}, {66, 80}, {82, 87}, {89, 94}, {96, 96}, {101, 104}, {106, 113}, {123, 126},
    {128, 131}, {135, 143}, {146, 149}, {152, 155}, {157, 166}, {168, 168}, {172, 176},
    {180, 182}, {189, 189}, {206, 206}, {215, 215}, {300, 319}, {574, 574}, {746, 749},
    {752, 758}, {763, 790}, {792, 792}, {795, 798}, {804, 808}, {998, 999}};
constexpr BodyRange kType1[] = {{144, 145}, {150, 151}};
constexpr BodyRange kType2[] = {
    {5, 6}, {23, 23}, {25, 25}, {27, 27}, {29, 29}, {34, 34}, {37, 37}, {52, 52}, {63, 65},
    {81, 81}, {88, 88}, {97, 100}, {114, 122}, {127, 127}, {132, 134}, {167, 167}, {170, 171},
    {177, 179}, {187, 188}, {190, 195}, {200, 205}, {207, 214}, {216, 221}, {223, 223},
    {225, 226}, {228, 228}, {231, 234}, {237, 238}, {290, 292}, {791, 791}, {793, 794},
    {799, 799}};
constexpr BodyRange kType3[] = {{183, 186}, {400, 403}, {744, 745}, {750, 751},
                                {987, 988}, {990, 991}, {994, 994}};
constexpr BodyRange kType4[] = {
    {404, 419}, {430, 431}, {434, 435}, {447, 449}, {455, 455}, {465, 466}, {468, 469},
    {476, 477}, {479, 486}, {490, 490}, {492, 492}, {500, 505}, {521, 521}, {523, 523},
    {525, 525}, {527, 531}, {538, 538}, {540, 546}, {548, 550}, {554, 557}, {560, 565},
    {576, 582}, {584, 604}, {611, 631}, {633, 633}, {635, 639}, {643, 646}, {648, 649},
    {651, 651}, {653, 672}, {674, 683}, {687, 688}, {690, 703}, {710, 710}, {712, 713},
    {715, 716}, {720, 736}, {740, 740}, {742, 743}, {759, 762}, {800, 803}, {820, 820},
    {824, 828}, {846, 846}, {848, 848}, {900, 906}, {909, 913}, {921, 939}, {971, 973},
    {980, 985}, {992, 993}, {1404, 1419}, {1430, 1431}, {1434, 1435}, {1447, 1449},
    {1455, 1455}, {1465, 1466}, {1468, 1469}, {1476, 1477}, {1479, 1486}, {1490, 1490},
    {1492, 1492}, {1521, 1521}, {1523, 1523}, {1525, 1525}, {1527, 1531}, {1538, 1538},
    {1540, 1540}, {1542, 1546}, {1548, 1550}, {1554, 1557}, {1560, 1565}, {1672, 1672},
    {1674, 1688}, {1690, 1703}, {1710, 1710}, {1712, 1713}, {1715, 1716}, {1720, 1736},
    {1740, 1740}, {1742, 1743}, {1759, 1759}, {1761, 1762}, {1900, 1903}, {1909, 1913},
    {1921, 1929}, {1971, 1971}, {1973, 1973}};

// One byte a body: the frame choice reads it several times for every frame,
// and a quarter of the table stays in the cache more easily.
template <size_t N>
constexpr void Fill(std::array<int8_t, kBodyTypeCount>& table, const BodyRange (&ranges)[N], int8_t type) {
  // A plain assignment, so if two lists named the same body the later call would win; keep the
  // lists disjoint and the order of the calls does not matter.
  for (const BodyRange& r : ranges)
    for (int b = r.first; b <= r.last; ++b) table[size_t(b)] = type;
}

constexpr std::array<int8_t, kBodyTypeCount> BuildBodyTypes() {
  std::array<int8_t, kBodyTypeCount> table{};
  // The array starts as zeros, and 0 is a real type, so every entry must become unset before the
  // ranges are filled in.
  for (int8_t& t : table) t = int8_t(kBodyTypeUnset);
  Fill(table, kType0, 0);
  Fill(table, kType1, 1);
  Fill(table, kType2, 2);
  Fill(table, kType3, 3);
  Fill(table, kType4, 4);
  return table;
}

// Built before the program starts: it depends on no file.
constexpr std::array<int8_t, kBodyTypeCount> kBodyTypes = BuildBodyTypes();

// The fixed sets of the predicates below, one bit each in a table by body:
// the frame choice asks several of them for every frame it chooses.
enum BodySet : uint8_t {
  // Each value must be a separate bit of one byte. 32, 64 and 128 are still free; a set beyond
  // those needs a wider table element.
  kLargeLayout = 1,
  kAction19 = 2,
  kAction12 = 4,
  kAction21To10 = 8,
  kGroup8 = 16,
};
constexpr BodyRange kLargeLayoutBodies[] = {{5, 6},   {23, 23}, {25, 25}, {27, 27},  {29, 29},   {34, 34},  {37, 37},
                                            {52, 52}, {63, 65}, {81, 81}, {88, 88},  {97, 100},  {127, 127}, {133, 134}};
constexpr BodyRange kAction19Bodies[] = {{4, 6},    {9, 10},   {12, 12},   {30, 30},   {38, 40},   {43, 43},
                                         {49, 49},  {59, 62},  {67, 67},   {73, 73},   {102, 102}, {104, 104},
                                         {106, 106}, {130, 130}, {317, 317}, {753, 755}, {758, 758}};
constexpr BodyRange kAction12Bodies[] = {{4, 4},   {8, 10},  {12, 16}, {24, 24},   {29, 29},
                                         {59, 61}, {72, 72}, {85, 85}, {574, 574}};
constexpr BodyRange kAction21To10Bodies[] = {{12, 12}, {46, 46}, {49, 49}, {59, 62}, {103, 104}, {106, 106}};
constexpr BodyRange kGroup8Bodies[] = {{13, 13}, {15, 16}, {158, 160}, {162, 162}, {164, 164}};

template <size_t N>
constexpr void Mark(std::array<uint8_t, kBodyTypeCount>& table, const BodyRange (&ranges)[N], uint8_t bit) {
  // The bit is added with OR because a body may belong to several sets: body 12 is in three of
  // them and ends as 2 + 4 + 8 = 14.
  for (const BodyRange& r : ranges)
    for (int b = r.first; b <= r.last; ++b) table[size_t(b)] |= bit;
}

constexpr std::array<uint8_t, kBodyTypeCount> kBodySets = [] {
  std::array<uint8_t, kBodyTypeCount> table{};
  Mark(table, kLargeLayoutBodies, kLargeLayout);
  Mark(table, kAction19Bodies, kAction19);
  Mark(table, kAction12Bodies, kAction12);
  Mark(table, kAction21To10Bodies, kAction21To10);
  Mark(table, kGroup8Bodies, kGroup8);
  return table;
}();

// The bounds are tested before the table is indexed, so a negative body or one of 2000 and above
// is in no set.
bool InSet(int body, BodySet set) { return body >= 0 && body < kBodyTypeCount && (kBodySets[size_t(body)] & set); }

// Set up by the compiler (every entry none); the pages that no body of the
// file changes are never written.
BodyConvEntry g_bodyConv[BodyConvTable::kSize];
// Gives Get something to return a reference to when the body is outside the table.
const BodyConvEntry kNoConversion{};

}  // namespace

int32_t GetRawBodyAnimType(int body) {
  if (body < 0 || body >= kBodyTypeCount) return kBodyTypeUnset;
  return kBodyTypes[size_t(body)];
}

// Body 420 is in no range, so it reads as 4 here while its raw entry stays -1.
int32_t GetBodyAnimType(int body) {
  int32_t t = GetRawBodyAnimType(body);
  return t == kBodyTypeUnset ? 4 : t;
}

bool IsBodyAnimType2(int body) { return GetRawBodyAnimType(body) == 2; }
bool IsBodyAnimType3(int body) { return GetRawBodyAnimType(body) == 3; }

// Below 400 the type is not consulted, so body 183 counts although its type is 3. From 400 up the
// raw entry decides: 574 (type 0) counts, 400 (type 3) and an unset body do not.
bool BodyIsCreatureType(int body) {
  if (body < 400) return true;
  int32_t t = GetRawBodyAnimType(body);
  return t == 0 || t == 2;
}

bool BodyUsesLargeAnimLayout(int body) { return InSet(body, kLargeLayout); }

bool BodyUsesSmallAnimLayout(int body) { return body == 206 || body == 215; }

// Body 46 is not in the fixed set, so it must be handled before the lookup.
bool BodyUsesAction19(int body) {
  // Body 46 has its own action 19 only in the first animation set.
  if (body == 46) return !IsExpansionAnimEnabled(1);
  return InSet(body, kAction19);
}

bool BodyHasSingleAction(int body) { return body == 574; }

// Asks for the raw entry on purpose: body 404 has an explicit 4 and passes, while the unset body
// 420 does not, though GetBodyAnimType gives 4 for both.
bool BodyHasAction12(int body) {
  int32_t t = GetRawBodyAnimType(body);
  if (t == 3 || t == 4) return true;
  return InSet(body, kAction12);
}

bool BodyMapsAction21To10(int body) { return InSet(body, kAction21To10); }

bool BodyMapsAction4To5(int body) { return body == 782 || body == 806; }
bool BodyRemapsAction11To17(int body) { return body == 8 || body == 66 || body == 129; }
bool BodyFoldsActions7To16(int body) { return body == 22 || body == 68 || body == 69; }

bool BodyUsesGroup8Set(int body) { return InSet(body, kGroup8); }

bool IsBody5(int body) { return body == 5; }

// The reference is to the live entry, so a later Set or Clear shows through it; copy the entry to
// keep its values.
const BodyConvEntry& BodyConvTable::Get(int body) {
  if (body < 0 || body >= kSize) return kNoConversion;
  return g_bodyConv[body];
}

void BodyConvTable::Set(int body, const BodyConvEntry& entry) {
  if (body >= 0 && body < kSize) g_bodyConv[body] = entry;
  // Which animation set a body shows changed with it.
  DataChanges::Note();
}

void BodyConvTable::Clear() {
  for (BodyConvEntry& e : g_bodyConv) e = BodyConvEntry{};
  DataChanges::Note();
}

// Only bodies named in the file are written, and the last line for a body wins. Entries already in
// the table otherwise stay, so call Clear first for a fresh start.
void LoadBodyConvTable() {
  std::vector<uint8_t> bytes;
  if (!gamefiles::ReadFile(gamefiles::InstallPath("bodyconv.def"), &bytes)) return;
  for (const std::string& line : gamefiles::SplitLines(bytes, 254)) {
    if (line.empty() || line[0] == '#') continue;
    int body = 0, second = -1, third = -1;
    // Text after the third number is ignored. A line "100 -1 57" gives body 100 no second-set body
    // and 57 in the third set.
    if (sscanf(line.c_str(), "%d %d %d", &body, &second, &third) != 3) continue;
    BodyConvTable::Set(body, {second, third});
  }
}

// The second set is asked first and wins when both apply: an entry {10, 20} gives {1, 10} with
// both sets enabled, and {2, 20} when only the third is. Entries from 2048 up are stored but
// redirect nothing.
BodyAnimSource ResolveBodyAnimSource(int body) {
  if (body >= 0 && body < BodyConvTable::kRedirectLimit) {
    const BodyConvEntry& e = BodyConvTable::Get(body);
    if (IsExpansionAnimEnabled(1) && e.secondSetBody != -1) return {1, e.secondSetBody};
    if (IsExpansionAnimEnabled(2) && e.thirdSetBody != -1) return {2, e.thirdSetBody};
  }
  return {0, body};
}

bool IsBodyRedirected(int body) { return ResolveBodyAnimSource(body).set != 0; }
