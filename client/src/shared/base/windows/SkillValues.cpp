/*
 * Turns single-skill updates into journal messages: ReportSkillChange adds small changes up per
 * skill and speaks once their sum reaches the threshold. A separate flag remembers that the window
 * was asked for.
 */
#include "windows/SkillValues.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "comm/CommServices.h"
#include "options/SkillNames.h"

namespace {

bool g_skillGumpRequested = false;
// Whole tenths of change not yet reported, per skill.
int32_t g_reported[kSkillCount] = {};
int32_t g_skillReportDiff = 10;
constexpr int32_t kReportHue = 88, kReportFont = 3;

std::string Narrow(const char16_t* text) {
  std::string out;
  // Characters above 0xFF have no single-byte form here and become a question mark.
  for (; text && *text; ++text) out += *text < 0x100 ? char(*text) : '?';
  return out;
}

}  // namespace

void SetSkillGumpRequested(bool requested) { g_skillGumpRequested = requested; }
bool IsSkillGumpRequested() { return g_skillGumpRequested; }
void SetSkillReportDiff(int32_t tenths) { g_skillReportDiff = tenths; }

void ResetSkillReports() {
  for (int32_t& r : g_reported) r = 0;
}

std::string ReportSkillChange(int32_t id, int32_t previousValue, int32_t newValue) {
  if (id < 0 || id >= kSkillCount) return std::string();
  const double d = (newValue - previousValue) * 0.1;
  if (d == 0) return std::string();
  int32_t& accumulator = g_reported[id];
  // Whole tenths, so that ten updates of 0.1 add up to exactly 1.0.
  accumulator = int32_t(accumulator + std::lround(d * 10));
  // The sum is signed, so a gain and an equal loss cancel out. With a threshold of 10, three gains
  // of 4 tenths stay silent at 4 and 8 and report at 12.
  if (std::abs(accumulator) < g_skillReportDiff) return std::string();
  accumulator = 0;
  char text[256];
  snprintf(text, sizeof text, "Your skill in %s has %s by %.1f%%.  It is now %.1f%%.",
           Narrow(GetSkillName(id)).c_str(), d > 0 ? "increased" : "decreased", std::fabs(d), newValue * 0.1);
  SpeechOut().SystemMessage(text, kReportHue, kReportFont);
  return text;
}
