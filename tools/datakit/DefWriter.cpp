/*
 * Makes the substitution tables and the body conversion list as text, each from fixed lines
 * followed by lines drawn from a seeded generator, and hands them to `WriteKitFile`. The ten
 * tables draw from one generator in table order, so an extra draw in one table changes the seeded
 * lines of those after it. The body conversion list starts its own generator and does not depend
 * on the tables.
 */
#include "tools/datakit/DefWriter.h"

#include <cstdio>
#include <set>

#include "data/DefTables.h"
#include "tools/datakit/WriterSeed.h"

namespace datakit {

namespace {

// Lines every table starts with after its comment: a plain line, one with a
// trailing comment and one with an empty list.
const char* const kFixedLines[kDefTableCount] = {
    "# sound 0 is silence\n27 {28} 0\n30 {31, 32} 0 # two choices\n",
    "50000 {50001} 0\n",
    "29 {1, 2} 0\n",
    "31 {4} 0\n",
    "22 {1} 0\n",
    "23 {2} 0\n",
    "16384 {16385, 16386} 0 # item 0 drawn as item 1 or 2\n",
    "1 {3} 0\n",
    "410 {400} 1109 # a second body drawn hued\n500 {} 0\n",
    "410 {400} 1109\n"};

// The id ranges of the seeded lines.
const uint32_t kIdLimit[kDefTableCount] = {1000, 60000, 32, 32, 32, 32, 0x8000, 4096, 2000, 2000};

std::string TableText(int table, WriterSeed& rng) {
  std::string text = std::string("# ") + kDefTableFiles[table] + ": id {alternatives} hue\n";
  // A line that reads as a comment in every table.
  text += "   \n";
  text += kFixedLines[table];
  // Keeps the seeded ids of one table distinct. A repeated draw is dropped, not replaced, so 20 is
  // the upper limit of seeded lines.
  std::set<uint32_t> used;
  for (int i = 0; i < 20; ++i) {
    uint32_t id = rng.Below(kIdLimit[table]);
    if (!used.insert(id).second) continue;
    std::string line = std::to_string(id) + " {";
    int alternatives = 1 + int(rng.Below(3));
    for (int a = 0; a < alternatives; ++a) {
      if (a) line += ", ";
      line += std::to_string(rng.Below(kIdLimit[table]));
    }
    line += "} " + std::to_string(rng.Chance(20) ? 1 + rng.Below(3000) : 0) + "\n";
    text += line;
  }
  return text;
}

}  // namespace

bool WriteDefTables(const std::string& folder, uint32_t seed) {
  WriterSeed rng(seed);
  bool ok = true;
  // The write stands left of `&& ok`, so the remaining tables are still written after one fails,
  // while the result stays false.
  for (int t = 0; t < kDefTableCount; ++t) ok = WriteKitFile(folder, kDefTableFiles[t], TableText(t, rng)) && ok;
  return ok;
}

bool WriteBodyConv(const std::string& folder, uint32_t seed) {
  WriterSeed rng(seed);
  std::string text =
      "# body  second-set body  third-set body (-1: none)\n"
      "23 1401 -1\n"
      "46 1046 -1\n"
      "100 -1 700\n"
      "400 -1 -1\n";
  for (int i = 0; i < 10; ++i) {
    char line[64];
    snprintf(line, sizeof line, "%u %d %d\n", 1000 + rng.Below(1000), rng.Chance(50) ? int(1000 + rng.Below(1000)) : -1,
             rng.Chance(50) ? int(1000 + rng.Below(1000)) : -1);
    text += line;
  }
  return WriteKitFile(folder, "bodyconv.def", text);
}

}  // namespace datakit
