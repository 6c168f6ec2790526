// The speech flood budget: outgoing speech is limited to `SpamLimit`
// characters per second. A line spoken while the budget is used up waits in
// the deferred queue, which the world step drains as the budget decays.
#pragma once

#include <cstdint>
#include <cstddef>

// True while the budget is below `SpamLimit`.
bool IsSpeechBudgetLeft();
// Adds the characters of a line just sent.
void AddSpeechBudget(int n);
// The 8-bit queue and the notice are the application object's
// (`CApp::QueueSpeech`, `CApp::ShowSpamNotice`); this is the Unicode twin
// that the speech code queues its wide lines with.
void QueueUnicodeSpeech(const char16_t* text, uint32_t value, uint32_t type);

// World step: reduce the budget by the time passed, then speak queued lines
// while the budget allows.
void DecaySpeechBudget();
void DrainSpeechQueue();

// Budget 0 and the decay from now (`CApp::Init`); the queue emptied
// (`CApp::shutdown`).
void ResetSpeechFlood();
void ClearSpeechQueue();

int32_t SpeechBudget();
size_t QueuedSpeechLines();
// `SpamLimit`, taken as 1 when below (0 would divide by zero).
int EffectiveSpamLimit();
