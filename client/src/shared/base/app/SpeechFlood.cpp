#include "app/SpeechFlood.h"

#include <cstdio>
#include <list>

#include "app/App.h"
#include "app/AsciiString.h"
#include "app/UniString.h"
#include "comm/CommServices.h"
#include "platform/platform.h"

namespace {

struct QueuedSpeech {
  bool unicode = false;
  UniString wide;
  AsciiString ascii;
  uint32_t value = 0;
  uint32_t type = 0;
};

// Lives from the application's start-up to its shut-down.
struct SpeechFloodState {
  int32_t budget = 0;
  uint32_t lastDecay = 0;
  // The part of a character not yet taken off at the last decay; without it
  // a limit of 9 or less would never decay at the frame's 76 ms steps.
  uint32_t remainder = 0;
  std::list<QueuedSpeech> queue;
};

SpeechFloodState g;

int LineLength(const QueuedSpeech& line) { return line.unicode ? line.wide.Length() : line.ascii.Length(); }

}  // namespace

int EffectiveSpamLimit() { return g_Config.spamLimit < 1 ? 1 : g_Config.spamLimit; }

bool IsSpeechBudgetLeft() { return g.budget < EffectiveSpamLimit(); }

void AddSpeechBudget(int n) { g.budget += n; }

void CApp::QueueSpeech(const char* text, uint32_t value, uint32_t type) {
  QueuedSpeech line;
  line.ascii = text;
  line.value = value;
  line.type = type;
  g.queue.push_back(std::move(line));
}

void QueueUnicodeSpeech(const char16_t* text, uint32_t value, uint32_t type) {
  QueuedSpeech line;
  line.unicode = true;
  line.wide = text;
  line.value = value;
  line.type = type;
  g.queue.push_back(std::move(line));
}

void CApp::ShowSpamNotice() {
  int64_t queued = 0;
  for (const QueuedSpeech& line : g.queue) queued += int64_t(LineLength(line));
  int limit = EffectiveSpamLimit();
  int32_t seconds = int32_t((queued + g.budget - limit) / limit);
  char text[96];
  snprintf(text, sizeof text, "[Spam detected, speech queued for %d seconds]", seconds);
  SpeechOut().SystemMessage(text, 0, 3);
}

void DecaySpeechBudget() {
  uint32_t t = plat::Ticks();
  // 32-bit product and unsigned division, as the rate has always been kept.
  uint32_t scaled = (t - g.lastDecay) * uint32_t(EffectiveSpamLimit()) + g.remainder;
  uint32_t spent = scaled / 1000;
  g.remainder = scaled % 1000;
  int64_t budget = int64_t(g.budget) - int64_t(spent);
  g.budget = budget < 0 ? 0 : int32_t(budget);
  g.lastDecay = t;
}

void DrainSpeechQueue() {
  while (!g.queue.empty() && IsSpeechBudgetLeft()) {
    QueuedSpeech line = std::move(g.queue.front());
    g.queue.pop_front();
    // The speech calls add the line's length to the budget.
    if (line.unicode)
      SpeechOut().SpeakUnicode(line.wide.c_str(), line.value, line.type);
    else
      SpeechOut().SpeakText(line.ascii.c_str(), line.value, line.type);
  }
}

void ResetSpeechFlood() {
  g.budget = 0;
  g.remainder = 0;
  g.lastDecay = plat::Ticks();
}

void ClearSpeechQueue() { g.queue.clear(); }

int32_t SpeechBudget() { return g.budget; }
size_t QueuedSpeechLines() { return g.queue.size(); }
