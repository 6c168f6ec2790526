// The user's language and the localised strings.
//
// LanguageManager settles which language the user reads (the configuration,
// else the system locale, else English), keeps the list of languages the
// client knows (from "langcode.iff"), merges the English string table with
// the user-language one into MegaCliloc, loads the standard language
// sections and fills the skill names. Every window then asks for texts by
// number with GetClilocString and fills their argument tokens with
// ClilocFormatTabArgs / ClilocFormatArgs.
//
// Language sections themselves (LanguageSection) are read by the shared
// section code; the manager owns the list of the sections loaded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/UniString.h"

class LanguageSection;

// One known language. The list is singly linked, new nodes at the head, so
// that an entry of langcode.iff is found before the built-in English node.
struct LanguageCode {
  char code[4] = {};     // three lower-case letters and NUL, e.g. "enu"
  uint8_t id = 0;        // '?' in the file is stored as 0
  std::string name;      // "English"
  std::string country;   // "United States"
  LanguageCode* next = nullptr;
};

// The merged string table: string number to the UTF-8 bytes of its text.
using MegaCliloc = std::map<int32_t, std::string>;

class LanguageManager {
 public:
  static constexpr const char* kDefaultCode = "enu";
  static constexpr uint8_t kDefaultId = 101;
  // A CODE chunk longer than this is not a language entry.
  static constexpr uint32_t kMaxCodeChunk = 1024;
  // Record texts are cut to this many bytes.
  static constexpr uint32_t kMaxRecordBytes = 4080;
  static constexpr int kSkillCount = 52;
  static constexpr int32_t kFirstSkillName = 1044060;

  // Once; a second call returns at once. The lead's start-up calls it after
  // the main window exists.
  static void startup();
  static void shutdown();
  static bool isStarted();

  static void loadLanguageCodes();
  static void setLanguageDefaults();
  static void preLoad();
  // Merges one string table file into MegaCliloc.
  static void Preload(const char* fileName);

  static LanguageCode* getUserLanguageCode();
  static const char* getUserLanguageCodeString();
  static const char* getDefaultFileExtension();
  static const char* getLanguageName();
  // With a code: that language's id (case-insensitive), else the default
  // node's id (101). Null: the user node's id, or 0.
  static uint8_t getLanguageId(const char* code);
  // The code the configuration names (`UserLanguageCodeString`, written
  // when the player chooses a language); empty when the system decides.
  static const char* getConfiguredLanguageCodeString();
  // The code of a language by its own name ("Deutsch") or by the name the
  // language list gives it ("German"), any case; empty when none is known.
  static std::string codeOfLanguageName(const std::u16string& name);
  // The head of the list of known languages.
  static const LanguageCode* languages();

  // Language sections (the list the manager owns).
  static LanguageSection* loadSection(const char* file, const char* code, const char* name,
                                      bool force, bool report, bool exact);
  static LanguageSection* findSection(const char* file, const char* code, const char* name,
                                      bool exact);
  static int sectionCount();

  // The system locale as POSIX names it ("de_DE.UTF-8"); tests inject one,
  // null goes back to reading the environment.
  static void setSystemLocaleForTests(const char* locale);
  // The user code as set by a test, without the start-up steps.
  static void setUserLanguageCodeString(const char* code);

  static const MegaCliloc& table();
  // Forgets everything, started or not (a test whose start-up ended in a
  // fatal report leaves a half-made state behind).
  static void resetForTests();
};

// The three-letter language of a POSIX locale name ("en_US.UTF-8" gives
// "enu", "de" gives "deu", "ja_JP" gives "jpn"); the empty text for "C",
// "POSIX", an empty name or a language the table does not know.
std::string LanguageFromLocale(const char* locale);

// The text of a string number into result (at most 8191 units). Absent:
// empty when quiet is exactly 1, else "Error (MegaCliloc) : StringId Not
// Found : " and the number.
UniString& GetClilocString(UniString& result, int32_t number, int quiet);
// The text of a string number as a player is shown it (a tooltip, a name):
// a number the table lacks shows as the number itself, never as a message
// about the table, and is reported in the log once.
UniString& GetShownClilocString(UniString& result, int32_t number);

// Fills the tokens of the template held in text (see the .cpp for the
// forms) from count arguments; number is the template's string number, for
// error texts. The result grows as needed.
void ClilocFormatArgs(UniString& text, const char16_t* const* arguments, int count,
                      int32_t number);
// The same from one text of tab-separated arguments (at most
// kMaxClilocArguments). Null or empty arguments leave text untouched.
constexpr int kMaxClilocArguments = 32;
void ClilocFormatTabArgs(UniString& text, const char16_t* arguments, int32_t number);
