// Speech in and out. Everything the player says leaves as the Unicode
// speech request 0xAD: in its keyword form when the text holds words of the
// keyword table ("speech.mul", read by the application object), so that the
// server's vendors, bankers and guards hear them, otherwise in its plain
// form. What the server says arrives as Unicode speech (0xAE, and the
// localised messages built from the string tables) and is shown by type:
// an overhead text over the speaker, a label, a text that replaces the
// speaker's others, or a system message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/App.h"

// The speech types that the speech line sends.
enum SpeechMode : uint8_t { kSpeechModeNormal = 0, kSpeechModeEmote = 2, kSpeechModeWhisper = 8, kSpeechModeYell = 9 };

// Through the flood guard: sent while the budget allows, else queued with a
// notice.
void SpeakUnicode(const char16_t* text, uint32_t length, uint32_t type);
void SpeakText(const char* text, uint32_t length, uint32_t type);
// At once, without the flood guard (game-master tools, shard switching).
void SendSpeechText(const char* text, uint32_t length, uint32_t type);
// Builds and sends 0xAD. Trailing blanks of the text are removed in place.
void SendUnicodeSpeech(char16_t* text, uint32_t length, uint32_t type);
// The keyword form when a keyword matched: returns the count of numbers + 1;
// 0 (and nothing sent) when none did.
int SendKeywordSpeech(const char16_t* text, uint32_t length, uint32_t type);

// UTF-8: 1 byte below 0x80, 2 below 0x800, else 3; a zero byte follows.
// Returns the bytes without the zero; a null destination only counts.
int Utf8Encode(char* destination, const char16_t* units, int count);
int Utf8EncodeWrap(char* destination, const char16_t* units, int count);

// The text holds the word of a "*word*" keyword standing alone: at the
// start or after a blank or punctuation, and before the end, a blank or
// punctuation.
bool ContainsWholeWord(const std::string& text, const std::string& keyword);
// The numbers of the keywords that match the lower-cased text, ascending
// and without repeats. Numbers beyond 12 bits cannot be sent and are left
// out.
std::vector<uint16_t> MatchSpeechKeywords(const std::string& lowered, const SpeechKeywordTable& keywords);
// A-Z to a-z; every other byte (those of 0x80 and above too) unchanged.
std::string LowerAscii(const std::string& text);

// Shows Unicode speech by type: the automation event, the filters, then an
// overhead text, a label, a replacing text or a system message.
void DispatchUnicodeSpeech(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                           const char* language, const char* name, std::u16string& text);

// The text manager's start and shut-down, which fill and empty its speech
// out (comm/CommServices.h): the flood queue speaks through it, and the
// system messages of other subsystems reach the journal.
void InstallSpeech();
void RemoveSpeech();
class SpeechOutServices;
SpeechOutServices& TextManagerSpeechOut();
