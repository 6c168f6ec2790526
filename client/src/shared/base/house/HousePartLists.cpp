/*
 * Turns a part file's text into sets: the file is read whole, cut into lines, and a line after the
 * headers is kept only if its integers fit the kind. The kind given by the caller decides the
 * columns, as nothing in the file is checked against it. A missing file and an empty one both end
 * as an empty list that still carries its kind.
 */
#include "house/HousePartLists.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "data/FileManager.h"

namespace {

constexpr int kHeaderLines = 2;

// The decimal integers of a line, up to `capacity` + 1 of them (so that a
// row with one too many is told from a whole one); false at the first word
// that is not a whole decimal integer within 32 bits.
bool ReadIntegers(const char* line, int32_t* out, int capacity, int* count) {
  *count = 0;
  const char* p = line;
  while (true) {
    while (IsRowBlank(*p)) ++p;
    if (!*p) return true;
    // strtol sets errno on overflow but never clears it, so a stale ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    // Where long has 64 bits, 3000000000 passes strtol and only the limits refuse it; "12a" fails
    // because the number ends at a letter.
    if (end == p || (*end && !IsRowBlank(*end)) || errno == ERANGE || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
      return false;
    if (*count < capacity) out[*count] = int32_t(value);
    // With capacity 9, a tenth integer makes the count 10 without being stored, and
    // ReadRowIntegers then refuses the row.
    if (++*count > capacity) return true;
    p = end;
  }
}

}  // namespace

bool IsRowBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool ReadRowIntegers(const char* line, int32_t* out, int count) {
  int found = 0;
  return ReadIntegers(line, out, count, &found) && found == count;
}

int HousePartSet::IntegersPerRow(HousePartKind kind) {
  switch (kind) {
    case kPartWalls: return 15;
    case kPartFloors: return 17;
    case kPartDoors: return 9;
    case kPartStairs: return 14;
    case kPartMisc: return 11;
    case kPartTeleporters: return 17;
  }
  return 0;
}

int HousePartSet::PiecesOf(HousePartKind kind) {
  switch (kind) {
    case kPartFloors:
    case kPartTeleporters:
    case kPartStairs:   // pieces 1 to 8 and the block as piece 9
      return kMaxPieces;
    case kPartWalls:
    case kPartDoors:
    case kPartMisc:
      return 8;
  }
  return 0;
}

bool HousePartSet::Parse(HousePartKind rowKind, const char* line) {
  const int wanted = IntegersPerRow(rowKind);
  // Must hold the longest row in IntegersPerRow, now 17.
  int32_t v[17] = {};
  // Tested before the reset below, so a refused row leaves the set unchanged.
  if (wanted == 0 || !ReadRowIntegers(line, v, wanted)) return false;
  *this = HousePartSet{};
  kind = rowKind;
  const int32_t* at = v;
  if (kind == kPartWalls || kind == kPartMisc) {
    category = *at++;
    id = *at++;
    headFlag = *at++;
  } else {
    id = *at++;
  }
  // The block is the row's second integer but is stored past the eight pieces read next: 1 id + 1
  // block + 8 pieces + 4 multis = 14.
  if (kind == kPartStairs) pieces[kStairBlockIndex] = *at++;
  const int own = kind == kPartFloors || kind == kPartTeleporters ? 16 : 8;
  for (int i = 0; i < own; ++i) pieces[i] = *at++;
  if (kind == kPartWalls)
    for (int32_t& a : alternates) a = *at++;
  if (kind == kPartStairs)
    for (int32_t& m : multis) m = *at++;
  return true;
}

HousePartList HousePartList::LoadText(const char* text, size_t size, HousePartKind kind) {
  HousePartList list;
  list.kind = kind;
  int lineNumber = 0;
  ForEachPartLine(text, size, [&](const char* line) {
    if (++lineNumber <= kHeaderLines) return;
    HousePartSet set;
    if (set.Parse(kind, line)) list.sets.push_back(set);
  });
  return list;
}

HousePartList HousePartList::Load(const char* fileName, HousePartKind kind) {
  std::vector<char> text;
  if (!ReadPartFile(fileName, &text)) {
    HousePartList empty;
    empty.kind = kind;
    return empty;
  }
  return LoadText(text.data(), text.size(), kind);
}

const char* HousePartFileName(HousePartKind kind) {
  switch (kind) {
    case kPartWalls: return "walls.txt";
    case kPartFloors: return "floors.txt";
    case kPartDoors: return "doors.txt";
    case kPartStairs: return "stairs.txt";
    case kPartMisc: return "misc.txt";
    case kPartTeleporters: return "teleprts.txt";
  }
  return "";
}

bool ReadPartFile(const char* fileName, std::vector<char>* out) {
  out->clear();
  KOFile* file = FileManager::open(fileName, "r");
  if (!file) return false;
  const int32_t size = FileManager::getOpenFileSize(file);
  if (size > 0) {
    out->resize(size_t(size));
    // Cut to what was really read, which can be less than the file size in text mode.
    out->resize(FileManager::read(out->data(), 1, out->size(), file));
  }
  FileManager::close(file);
  return true;
}
