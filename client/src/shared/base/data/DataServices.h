// What the application shell asks of the data-file subsystem: finding files
// by plain name on the search paths (the file manager), the translation-engine
// client's settings and the multi cache's size.
//
// The default implementation searches the installation folder and the CD
// folder that the application object read from the settings store, then the
// folders added by the configuration; the file manager replaces it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ServiceSlot.h"

class DataServices {
 public:
  virtual ~DataServices() = default;

  // The installation folder and the CD data folder; empty when unknown.
  virtual std::string GetHDPath();
  virtual std::string GetCDPath();
  // `FileManagerAddSearchPath`.
  virtual void AddSearchPath(const std::string& path);
  // The path of an existing file found on the search paths (tried in order,
  // each part matched ignoring case), or empty.
  virtual std::string FindFile(const std::string& name);
  // Where a file of that name would be created: on the first search path
  // whose folders for it exist; empty when none has them.
  virtual std::string FindFileForWrite(const std::string& name);

  // The translation-engine client.
  virtual void SetTranslationAutomatic(bool automatic, bool manual);
  virtual void SetTranslationServer(uint32_t address, uint16_t port);
  virtual void SetTranslatorName(const std::string& text);
  virtual void SetNFWMarker(const std::string& text);
  virtual void SetTopicalGlossaries(const std::string& text);
  virtual void SetDocumentType(const std::string& text);

  // `HouseCacheSize`: trims the multi cache to that many entries.
  virtual void TrimMultiCache(int size);

  // The folders FindFile tries, in order.
  std::vector<std::string> SearchPaths();

 private:
  std::vector<std::string> added_;
};

using DataServicesSlot = ServiceSlot<DataServices>;

// The language manager and the translation client.
class LanguageServices {
 public:
  virtual ~LanguageServices() = default;
  // LanguageTranslationServer::Packet::update.
  virtual void TranslationUpdate() {}
  // LanguageTranslationServer::linked: while the link is up, the loop
  // leaves no frame out.
  virtual bool TranslationLinked() { return false; }
  // The localised-string sections, after the loop.
  virtual void FreeLanguageSections() {}
};
using LanguageServicesSlot = ServiceSlot<LanguageServices>;
