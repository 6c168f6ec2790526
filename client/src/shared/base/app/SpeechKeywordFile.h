// The records of the speech keyword file "speech.mul": {keyword number u16
// big-endian, text length u16 big-endian, the text}, read by
// `CApp::LoadSpeechKeywords` into the application's keyword table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/App.h"

// Appends the records of the file's bytes; false at a record cut short (its
// offset, the text bytes it asks for and those left are given back), the
// records before it kept.
bool ParseSpeechKeywords(const uint8_t* bytes, size_t size, SpeechKeywordTable* out, size_t* badAt,
                         size_t* wanted, size_t* left);
