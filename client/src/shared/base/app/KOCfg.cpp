// Applying directive values to the program-wide variables they control.
#include "app/KOCfg.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <initializer_list>

#include "app/App.h"
#include "app/App_local.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "data/HueManager.h"
#include "data/DataServices.h"
#include "gumps/GumpServices.h"
#include "login/LoginState.h"
#include "options/OptionServices.h"
#include "platform/platform.h"
#include "render/RenderServices.h"
#include "world/WorldServices.h"

ConfigState g_Config;
LoginServerList g_LoginServers;
LoginServerList g_BackupLoginServers;

namespace {

// The start values are in place before any code of the program runs.
struct StartValues {
  // g_Config is defined above this object in the same file, so it is already constructed when the
  // values are written.
  StartValues() { ResetConfigToStartValues(); }
} g_startValues;

// Where the next resolved address of a host name with several addresses
// comes from; program-wide, so successive connects go round the addresses.
size_t g_resolveIndex = 0;

bool SameNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Compares whole words without regard to case. Spaces are not trimmed, so "yes " does not match
// "yes".
bool IsOneOf(const char* value, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (SameNoCase(value, w)) return true;
  return false;
}

// The size comes from the array type, so a long text is cut to N - 1 characters and still ends in
// a zero.
template <size_t N>
void CopyBounded(char (&dst)[N], const char* src) {
  snprintf(dst, N, "%s", src);
}

// An empty value keeps what an earlier directive or start value put there.
void CopyIfNotEmpty(char* dst, size_t size, const char* src) {
  if (*src) snprintf(dst, size, "%s", src);
}

// Password directives are stored shifted; the value is shifted back first.
void CopyPassword(char* dst, size_t size, const char* stored) {
  // The shift is undone in place, so it works on a local copy and leaves the caller's text
  // unchanged.
  char plain[kConfigNameSize];
  snprintf(plain, sizeof plain, "%s", stored);
  UnscrambleStoredText(plain);
  CopyIfNotEmpty(dst, size, plain);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A numeric value is stored as address and port. Any other text is kept whole as the host,
// including a port after a comma.
void AddLoginServer(LoginServerList& list, const char* value, bool selectFirst) {
  if (list.count >= kMaxLoginServers) {
    // The list is full: a ninth line is reported and dropped.
    KOReport::warning("applyConfigDirective: more than %d login servers; '%s' ignored.\n",
                      kMaxLoginServers, value);
    return;
  }
  LoginServerEntry& e = list.entries[list.count++];
  // The slot is cleared first, so an entry holds either a parsed address or a host, with nothing
  // left from earlier use.
  e = LoginServerEntry{};
  if (IsNumericAddress(value)) ParseNumericAddress(value, &e.address, &e.port);
  else e.host = value;
  // Only the first server added selects itself; a selection already made is kept.
  if (selectFirst && list.selected < 0) list.selected = 0;
}

void ApplyText(int32_t id, const char* value) {
  switch (id) {
    case kCfgCdRomDataPath: CopyBounded(g_Config.cdRomDataPath, value); break;
    case kCfgPlayerName: CopyIfNotEmpty(g_Config.playerName, kConfigNameSize, value); break;
    case kCfgAcctID: CopyIfNotEmpty(g_Config.acctID, kConfigNameSize, value); break;
    case kCfgAcctLastName: CopyIfNotEmpty(g_Config.acctLastName, kConfigNameSize, value); break;
    case kCfgFullScreenRes: CopyBounded(g_Config.fullScreenRes, value); break;
    case kCfgGamePlayWindowSize: {
      CopyBounded(g_Config.gamePlayWindowSize, value);
      int w = 0, h = 0;
      // Both numbers must parse: "800x600" sets 800 by 600, while "800" changes only the stored
      // text.
      if (sscanf(value, "%dx%d", &w, &h) == 2) SetGameWindowSize(w, h);
      break;
    }
    case kCfgJournalSaveFile:
      g_Config.journalSaveFile = value;
      // Naming a journal file also turns saving on.
      g_Config.saveJournal = 1;
      break;
    case kCfgLoginServerFile: g_Config.loginServerFile = value; break;
    case kCfgItemPropsMode: {
      CopyBounded(g_Config.itemPropsMode, value);
      static const struct { const char* text; int mode; } kModes[] = {
          {"At Icon", 0}, {"Always Up", 1}, {"Follow Mouse", 2}, {"Single Click", 3}};
      // Only as many characters as the mode's own text has are compared, so "Always Up" followed
      // by more text still selects mode 1. With no match the text is stored and the mode stays.
      for (const auto& m : kModes)
        if (strncasecmp(value, m.text, strlen(m.text)) == 0) {
          OptionServicesSlot::Get().SetItemPropsMode(m.mode, false);
          break;
        }
      break;
    }
    case kCfgFileManagerAddSearchPath: DataServicesSlot::Get().AddSearchPath(value); break;
    case kCfgCircleTransPos: {
      int x = 0, y = 0;
      if (sscanf(value, "%d,%d", &x, &y) == 2) RenderServicesSlot::Get().SetCircleTransCentre(x, y);
      break;
    }
    case kCfgTranslationServerTranslatorName: DataServicesSlot::Get().SetTranslatorName(value); break;
    case kCfgTranslationServerSystranNFWMarker: DataServicesSlot::Get().SetNFWMarker(value); break;
    case kCfgTranslationServerSystranTopicalGlossaries:
      DataServicesSlot::Get().SetTopicalGlossaries(value);
      break;
    case kCfgTranslationServerSystranDocumentType: DataServicesSlot::Get().SetDocumentType(value); break;
  }
}

void ApplyPassword(int32_t id, const char* value) {
  switch (id) {
    case kCfgPassword: CopyPassword(g_Config.password, kConfigNameSize, value); break;
    case kCfgFilterPassword: CopyPassword(g_Config.filterPassword, kConfigNameSize, value); break;
    case kCfgAcctPassword:
      // When the login is not to be remembered, a stored account password is not loaded.
      if (!g_LoginDoNotRemember) CopyPassword(g_Config.acctPassword, kConfigNameSize, value);
      break;
  }
}

void ApplyAddress(int32_t id, const char* value, bool perCharacter) {
  switch (id) {
    case kCfgLoginServer:
      // The list is appended to, so applying the same line again would add the server twice.
      // Per-character directives therefore add nothing, here and for the backup list.
      if (!perCharacter) AddLoginServer(g_LoginServers, value, true);
      break;
    case kCfgBackupLoginServer:
      if (!perCharacter) AddLoginServer(g_BackupLoginServers, value, false);
      break;
    case kCfgEditServer: {
      if (IsNumericAddress(value)) {
        ParseNumericAddress(value, &g_Config.editServerAddress, &g_Config.editServerPort);
      } else {
        uint8_t a[4];
        ResolveServerName(value, a, &g_Config.editServerPort);
        // Packs the bytes in the layout ParseNumericAddress produces, first group on top: groups
        // 1, 2, 3, 4 become 0x01020304.
        g_Config.editServerAddress = uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | a[3];
      }
      // A host that was not found leaves the address 0, which counts as no edit server.
      SetEditServerConfigured(g_Config.editServerAddress != 0);
      break;
    }
    case kCfgUserCentral:
      // No host name is resolved for this directive; a value that is not numeric leaves the
      // address and port as they are.
      if (IsNumericAddress(value))
        ParseNumericAddress(value, &g_Config.userCentralAddress, &g_Config.userCentralPort);
      break;
    case kCfgTranslationServerIPAddress: {
      // These defaults are also passed on when the value is not numeric, so any value of this
      // directive sets the server.
      uint32_t address = 0x7F000001;   // 127.0.0.1
      uint16_t port = 28888;
      if (IsNumericAddress(value)) ParseNumericAddress(value, &address, &port);
      DataServicesSlot::Get().SetTranslationServer(address, port);
      break;
    }
  }
}

void ApplySpecial(int32_t id, const char* value) {
  ConfigState& c = g_Config;
  switch (id) {
    case kCfgPopupHelpPersistant:
      // The test is for the words that mean no, so any other value, even an empty one, turns the
      // option on.
      c.popupHelpPersistant = !IsOneOf(value, {"no", "off", "false", "0"});
      if (!c.popupHelpPersistant) GumpServicesSlot::Get().ClearPopupHelpPersistent();
      break;
    case kCfgAllowWindowResize:
      // A word from neither list leaves the setting unchanged, unlike the flags below, which treat
      // an unknown word as off.
      if (IsOneOf(value, {"on", "yes", "true", "1"})) c.allowWindowResize = 1;
      else if (IsOneOf(value, {"off", "no", "false", "0"})) c.allowWindowResize = 0;
      break;
    case kCfgGlobalQueue:
      // This directive can only switch the queue on; other values are ignored.
      if (IsOneOf(value, {"on", "yes"})) c.globalQueue = 1;
      break;
    case kCfgRuntimeDebugMsg:
      if (SameNoCase(value, "on")) c.runtimeDebugMsg = 1;
      break;
    case kCfgPopupHelpEnabled:
      // Any value turns popup help off: the directive exists to switch it off.
      c.popupHelpEnabled = 0;
      GumpServicesSlot::Get().DisablePopupHelp();
      break;
    case kCfgMouseThread: c.mouseThread = IsOneOf(value, {"on", "yes", "fast"}); break;
    case kCfgMouse:
      if (SameNoCase(value, "slow")) c.mouseThread = 0;
      else if (SameNoCase(value, "fast")) c.mouseThread = 1;
      break;
    case kCfgHdUsage: c.hdUsage = SameNoCase(value, "max"); break;
    case kCfgColorOutOfRange:
      c.colorOutOfRange = IsOneOf(value, {"on", "yes"});
      WorldServicesSlot::Get().SetRangeColoring(c.colorOutOfRange != 0);
      break;
    case kCfgUse565:
      // The reset is done for every value, before the flag is stored.
      RenderServicesSlot::Get().ResetPixelFormat555();
      c.use565 = IsOneOf(value, {"on", "yes"});
      break;
    case kCfgGDIFullScreen:
      // Records that the mode was named outright, so that a page flip directive does not change
      // it. The result is the same in either order: a later GDI directive simply overwrites what
      // page flip chose.
      c.gdiFullScreenGiven = true;
      c.gdiFullScreen = IsOneOf(value, {"on", "yes"});
      break;
    case kCfgPageFlip:
      // Without an explicit GDI directive, page flip decides the mode: "gdi" sets it to 1 and any
      // other value to 0.
      if (!c.gdiFullScreenGiven) c.gdiFullScreen = 0;
      if (IsOneOf(value, {"on", "yes"})) {
        c.pageFlip = 1;
      } else {
        c.pageFlip = 0;
        if (SameNoCase(value, "gdi") && !c.gdiFullScreenGiven) c.gdiFullScreen = 1;
      }
      break;
    case kCfgOrderCache: {
      c.orderCacheOnStartup = 0;
      std::string list = value;
      size_t start = 0;
      // The bound includes the end of the text, so "startup," gives a last, empty item at position
      // 7 and then stops. Items are not trimmed: "a,startup" matches, "a, startup" does not.
      while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (SameNoCase(item.c_str(), "startup")) c.orderCacheOnStartup = 1;
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      break;
    }
    case kCfgPartyMessageColor:
      c.partyMessageColor = atoi(value);
      // g_App keeps its own 16-bit copy, which must be renewed whenever the configuration value
      // changes.
      g_App.partyHue = uint16_t(c.partyMessageColor);
      break;
  }
}

}  // namespace

// The table ends at the row with a null name. Null or unknown names give null, and case does not
// matter.
const ConfigDirectiveRow* FindConfigDirective(const char* name) {
  if (!name) return nullptr;
  for (const ConfigDirectiveRow* r = kConfigDirectives; r->name; ++r)
    if (SameNoCase(r->name, name)) return r;
  return nullptr;
}

const ConfigDirectiveRow* FindConfigDirective(int32_t id) {
  for (const ConfigDirectiveRow* r = kConfigDirectives; r->name; ++r)
    if (r->id == id) return r;
  return nullptr;
}

const char* ConfigDirectiveName(int32_t id) {
  const ConfigDirectiveRow* r = FindConfigDirective(id);
  return r ? r->name : nullptr;
}

// The order matters: the whole state is replaced first, then the table's start values are written
// into it, then the texts, which the table's numeric fields cannot hold.
void ResetConfigToStartValues() {
  g_Config = ConfigState{};
  for (const ConfigDirectiveRow* r = kConfigDirectives; r->name; ++r) {
    if (r->field) g_Config.*(r->field) = r->start;
  }
  CopyBounded(g_Config.playerName, "KO Player");
  CopyBounded(g_Config.fullScreenRes, "640x480");
  CopyBounded(g_Config.gamePlayWindowSize, "640x480");
  CopyBounded(g_Config.itemPropsMode, "Follow Mouse");
}

// Touches only the rows tied to an option and uses defaultValue, which is a separate column from
// the start value used above. Texts, passwords and server lists stay as they are.
void ResetConfigDirectivesToDefaults() {
  for (const ConfigDirectiveRow* r = kConfigDirectives; r->name; ++r)
    if (r->option != CfgOption::None && r->field) g_Config.*(r->field) = r->defaultValue;
  g_App.partyHue = uint16_t(g_Config.partyMessageColor);
}

// Stores the value in the way the row's form demands, then passes it on to the subsystems that
// keep a copy. An unknown id or a null value changes nothing.
void applyConfigDirective(int32_t id, const char* value, bool perCharacter) {
  const ConfigDirectiveRow* row = FindConfigDirective(id);
  if (!row || !value) return;
  // Null for rows that keep no plain number. The forms that write through it, from Flag to
  // Highlight, need a row that names a field.
  int32_t* field = row->field ? &(g_Config.*(row->field)) : nullptr;
  switch (row->form) {
    case CfgForm::Flag: *field = IsOneOf(value, {"on", "yes"}); break;
    case CfgForm::FlagWide: *field = IsOneOf(value, {"on", "yes", "true", "1"}); break;
    case CfgForm::FlagTrue: *field = IsOneOf(value, {"on", "yes", "true"}); break;
    // Text without a number reads as 0 and is clamped too. With a range of 1 to 10, "50" stores 10
    // and "abc" stores 1.
    case CfgForm::Number: *field = Clamp(int32_t(atoi(value)), row->min, row->max); break;
    // Unlike Number, a value outside the range is dropped and the old one stays.
    case CfgForm::NumberInRange: {
      int v = 0;
      if (sscanf(value, "%d", &v) == 1 && v >= row->min && v <= row->max) *field = v;
      break;
    }
    case CfgForm::Byte: {
      int v = 0;
      // Only the low eight bits are kept, so 300 stores 44.
      if (sscanf(value, "%d", &v) == 1) *field = uint8_t(v);
      break;
    }
    case CfgForm::Color: *field = ParseColorString(value); break;
    case CfgForm::Highlight:
      // The highlight ids must follow one another, as the slot is computed from the id: the
      // innocent colour goes to slot 1, the next id to slot 2. Setting the lowest bit keeps a
      // stored colour from ever being 0.
      g_Config.highlightColors[id - kCfgHighlightColorInnocent + 1] = ParseColorString(value) | 1;
      *field = atoi(value);
      break;
    case CfgForm::Text: ApplyText(id, value); break;
    case CfgForm::Password: ApplyPassword(id, value); break;
    case CfgForm::Address: ApplyAddress(id, value, perCharacter); break;
    case CfgForm::Special: ApplySpecial(id, value); break;
    case CfgForm::Ignored: break;
  }

  // What other subsystems keep beside the value.
  switch (id) {
    case kCfgPopupHelpSticky:
      // Only switching on is passed along; a value of 0 changes just the configuration.
      if (g_Config.popupHelpSticky) GumpServicesSlot::Get().SetPopupHelpSticky();
      break;
    case kCfgTranslationServerAutomatic:
      DataServicesSlot::Get().SetTranslationAutomatic(g_Config.translationServerAutomatic != 0,
                                                      g_Config.translationServerAutomatic == 0);
      break;
    // Uses the stored field rather than the text, so the cache gets the value after any limits
    // were applied.
    case kCfgHouseCacheSize: DataServicesSlot::Get().TrimMultiCache(g_Config.houseCacheSize); break;
    case kCfgCircleTransRadius: RenderServicesSlot::Get().SetCircleTransRadius(g_Config.circleTransRadius); break;
  }
}

// Accepts exactly four groups of one to three digits parted by dots, then a comma and a port of
// four or five digits. An address without a port fails the test, and callers then treat it as a
// host name or ignore it.
bool IsNumericAddress(const char* text) {
  if (!text) return false;
  const char* p = text;
  for (int group = 0; group < 4; ++group) {
    int digits = 0;
    while (isdigit((unsigned char)*p)) ++p, ++digits;
    if (digits < 1 || digits > 3) return false;
    // A dot must follow each of the first three groups and a comma the fourth.
    if (*p != (group < 3 ? '.' : ',')) return false;
    ++p;
  }
  int digits = 0;
  while (isdigit((unsigned char)*p)) ++p, ++digits;
  return *p == '\0' && (digits == 4 || digits == 5);
}

// Expects text that IsNumericAddress accepted; the outputs are written in any case, with 0 for
// parts that did not parse.
void ParseNumericAddress(const char* text, uint32_t* address, uint16_t* port) {
  int a = 0, b = 0, c = 0, d = 0, p = 0;
  sscanf(text, "%d.%d.%d.%d,%d", &a, &b, &c, &d, &p);
  *address = uint32_t(a & 0xFF) << 24 | uint32_t(b & 0xFF) << 16 | uint32_t(c & 0xFF) << 8 | uint32_t(d & 0xFF);
  *port = uint16_t(p);
}

void ResolveServerName(const char* text, uint8_t address[4], uint16_t* port) {
  // The outputs are cleared first, so a null text or an unknown host leaves address 0. A port
  // given in the text is kept even when the host is not found.
  memset(address, 0, 4);
  *port = 0;
  if (!text) return;
  std::string host = text;
  size_t comma = host.find(',');
  // "name,4000" gives port 4000 and leaves "name" to be resolved; without a comma the port stays
  // 0.
  if (comma != std::string::npos) {
    int p = 0;
    if (sscanf(host.c_str() + comma + 1, "%d", &p) == 1) *port = uint16_t(p);
    host.resize(comma);
  }
  std::vector<uint32_t> found = plat::ResolveHostIPv4(host);
  if (found.empty()) {
    KOReport::warning("ResolveServerName: cannot find the address of '%s'.\n", host.c_str());
    return;
  }
  // With two addresses, successive calls give the first, the second, then the first again. The
  // index is shared by all host names, so it is checked against each new list before use.
  if (g_resolveIndex >= found.size()) g_resolveIndex = 0;
  uint32_t a = found[g_resolveIndex++];
  address[0] = uint8_t(a >> 24);
  address[1] = uint8_t(a >> 16);
  address[2] = uint8_t(a >> 8);
  address[3] = uint8_t(a);
}

std::string LoginFileName() {
  return g_Config.loginServerFile.empty() ? "login.cfg" : g_Config.loginServerFile;
}

void ResetConfigForTests() {
  ResetConfigToStartValues();
  g_LoginServers = LoginServerList{};
  g_BackupLoginServers = LoginServerList{};
  // Makes the next lookup start at the first address again, so a test does not depend on earlier
  // ones.
  g_resolveIndex = 0;
  ResetConfigFileStateForTests();
}
