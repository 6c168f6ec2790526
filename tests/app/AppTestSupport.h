// Shared by the configuration and application-object tests: a generated
// installation folder, and recording implementations of the subsystem seams.
#pragma once

#include <string>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "app/ServerConfigFiles.h"
#include "automation/AutomationServices.h"
#include "data/DataServices.h"
#include "gumps/GumpServices.h"
#include "login/LoginState.h"
#include "net/NetServices.h"
#include "options/OptionServices.h"
#include "platform/platform.h"
#include "render/RenderServices.h"
#include "support/TestSupport.h"
#include "windows/WindowServices.h"
#include "world/WorldServices.h"

namespace apptest {

// Every call any seam receives, as one text per call, in order.
struct CallLog {
  // Calls from different recorders share this list, and their arguments are part of the text, so
  // changing a format below breaks the tests that look for it.
  std::vector<std::string> calls;
  void add(const std::string& s) { calls.push_back(s); }
  // Compares the whole text, arguments included: "SetFacet" does not match "SetFacet 1". Neither
  // the position nor the number of calls is checked.
  bool has(const std::string& s) const {
    for (const auto& c : calls)
      if (c == s) return true;
    return false;
  }
};

// The one recorder built without a log, so its methods test the pointer first. Packets go to their
// own list and not to the log.
struct RecordingNet : NetServices {
  std::vector<ClientPacket> sent;
  // Not owned. Null until SetUp sets it; until then calls are answered but not recorded.
  CallLog* log = nullptr;
  // Keeps a copy and reports success, so a failed send cannot be played with this recorder.
  bool SendPacket(const ClientPacket& p) override { sent.push_back(p); return true; }
  bool ReadIGRRegistry() override { if (log) log->add("ReadIGRRegistry"); return false; }
  void StopAllIGRSessions() override { if (log) log->add("StopAllIGRSessions"); }
};

// Answers questions about the player from plain fields that a test sets beforehand, and logs the
// commands. The questions themselves are not logged. The log is used unchecked, so it must be
// non-null and outlive the recorder.
struct RecordingWorld : WorldServices {
  CallLog* log;
  explicit RecordingWorld(CallLog* l) : log(l) {}
  // By default there is a living player, out of war mode, and no preview to reset.
  bool hasPlayer = true, dead = false, war = false, preview = false, playerValid = true;
  // Returns playerValid, so a test can make the creation fail. The serial is logged in decimal.
  bool CreatePlayerObject(uint32_t serial) override { log->add("CreatePlayerObject " + std::to_string(serial)); return playerValid; }
  bool HasPlayer() override { return hasPlayer; }
  bool IsPlayerDead() override { return dead; }
  bool PlayerWarMode() override { return war; }
  // Stores the mode as well as logging it, so PlayerWarMode answers with the last one set.
  void SetPlayerWarMode(bool w) override { war = w; log->add(std::string("SetPlayerWarMode ") + (w ? "1" : "0")); }
  // Returns preview without clearing it, so a repeated call gives the same answer until the test
  // changes the field.
  bool ResetMultiPreview() override { log->add("ResetMultiPreview"); return preview; }
  void ClearPlacedPreviewObjects() override { log->add("ClearPlacedPreviewObjects"); }
  void SetRangeColoring(bool on) override { log->add(std::string("SetRangeColoring ") + (on ? "1" : "0")); }
  void SetFacet(int f) override { log->add("SetFacet " + std::to_string(f)); }
  void ClearPendingMoves() override { log->add("ClearPendingMoves"); }
  void ClearWorld() override { log->add("ClearWorld"); }
  void InvalidateBlocks() override { log->add("InvalidateBlocks"); }
  void ResetWalkState() override { log->add("ResetWalkState"); }
  void ResetUpdateRange() override { log->add("ResetUpdateRange"); }
};

// Holds no state but the log pointer: a sticky or persistent setting stored here cannot be read
// back, only found in the log. Flags are written as 1 or 0.
struct RecordingGumps : GumpServices {
  CallLog* log;
  explicit RecordingGumps(CallLog* l) : log(l) {}
  void SetCursorType(int t) override { log->add("SetCursorType " + std::to_string(t)); }
  void SetPopupHelpSticky() override { log->add("SetPopupHelpSticky"); }
  void ClearPopupHelpPersistent() override { log->add("ClearPopupHelpPersistent"); }
  void DisablePopupHelp() override { log->add("DisablePopupHelp"); }
  void StorePopupHelpSticky(bool on) override { log->add(std::string("StorePopupHelpSticky ") + (on ? "1" : "0")); }
  void StorePopupHelpPersistent(bool on) override {
    log->add(std::string("StorePopupHelpPersistent ") + (on ? "1" : "0"));
  }
};

struct RecordingWindows : WindowServices {
  CallLog* log;
  explicit RecordingWindows(CallLog* l) : log(l) {}
  void ClearWorldViewHighlight() override { log->add("ClearWorldViewHighlight"); }
  void RedrawPlayerStatusBars() override { log->add("RedrawPlayerStatusBars"); }
  // The three numbers are parted by spaces, unlike the comma of SetCircleTransCentre.
  void SetPaperdollWarButton(int a, int b, int c) override {
    log->add("SetPaperdollWarButton " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }
};

struct RecordingRender : RenderServices {
  CallLog* log;
  explicit RecordingRender(CallLog* l) : log(l) {}
  void ResetPixelFormat555() override { log->add("ResetPixelFormat555"); }
  // A centre of 10 and 20 is logged as "SetCircleTransCentre 10,20".
  void SetCircleTransCentre(int x, int y) override { log->add("SetCircleTransCentre " + std::to_string(x) + "," + std::to_string(y)); }
  void SetCircleTransRadius(int r) override { log->add("SetCircleTransRadius " + std::to_string(r)); }
};

// Keeps the default file search and records the rest.
struct RecordingData : DataServices {
  CallLog* log;
  explicit RecordingData(CallLog* l) : log(l) {}
  // Passed on after logging, because files are really searched for in the tests. The qualified
  // name is needed: a plain call would enter this override again without end.
  void AddSearchPath(const std::string& p) override { log->add("AddSearchPath " + p); DataServices::AddSearchPath(p); }
  // The two flags are written with nothing between them: true and false give
  // "SetTranslationAutomatic 10". Like the setters below, it is logged and not passed to the base
  // class.
  void SetTranslationAutomatic(bool a, bool m) override { log->add(std::string("SetTranslationAutomatic ") + (a ? "1" : "0") + (m ? "1" : "0")); }
  // The address is logged as one decimal number, so 0x7F000001 appears as 2130706433.
  void SetTranslationServer(uint32_t a, uint16_t p) override { log->add("SetTranslationServer " + std::to_string(a) + ":" + std::to_string(p)); }
  void SetTranslatorName(const std::string& t) override { log->add("SetTranslatorName " + t); }
  void SetNFWMarker(const std::string& t) override { log->add("SetNFWMarker " + t); }
  void SetTopicalGlossaries(const std::string& t) override { log->add("SetTopicalGlossaries " + t); }
  void SetDocumentType(const std::string& t) override { log->add("SetDocumentType " + t); }
  void TrimMultiCache(int s) override { log->add("TrimMultiCache " + std::to_string(s)); }
};

struct RecordingOptions : OptionServices {
  CallLog* log;
  explicit RecordingOptions(CallLog* l) : log(l) {}
  // The flag becomes a word: mode 1 with false gives "SetItemPropsMode 1 nosave".
  void SetItemPropsMode(int m, bool s) override { log->add("SetItemPropsMode " + std::to_string(m) + (s ? " save" : " nosave")); }
  void LoadMacros() override { log->add("LoadMacros"); }
  void FreeMacroList() override { log->add("FreeMacroList"); }
};

struct RecordingAutomation : AutomationServices {
  CallLog* log;
  explicit RecordingAutomation(CallLog* l) : log(l) {}
  // The argument is left out of the log, so a test can look for the call without knowing it.
  void Load(const std::string&) override { log->add("AutomationLoad"); }
  // The name is appended as a C string, so f must not be null.
  void NotifyEvent(int e, const char* f, int v) override {
    log->add("NotifyEvent " + std::to_string(e) + " " + f + " " + std::to_string(v));
  }
};

// A fresh installation folder with every seam recording, the program-load
// state of the application object and configuration, and the settings
// store pointing at the folder.
class AppFixture : public ::testing::Test {
 protected:
  test::TempFolder folder;
  // Declared before the recorders, which take its address; members are destroyed in reverse order,
  // so the log also outlives them.
  CallLog log;
  RecordingNet net;
  RecordingWorld world{&log};
  RecordingGumps gumps{&log};
  RecordingWindows windows{&log};
  RecordingRender render{&log};
  RecordingData data{&log};
  RecordingOptions options{&log};
  RecordingAutomation automation{&log};

  // Runs before each test. The global state is reset first and the recorders are installed after
  // that; the installation folder is set last, since an earlier value would be exposed to the
  // reset.
  void SetUp() override {
    CApp::ResetForTests();
    // Off by default; a test of server-kept files turns them on itself.
    ServerConfigFiles::SetEnabled(false);
    g_LoginDoNotRemember = false;
    net.log = &log;
    NetServicesSlot::Set(&net);
    WorldServicesSlot::Set(&world);
    GumpServicesSlot::Set(&gumps);
    WindowServicesSlot::Set(&windows);
    RenderServicesSlot::Set(&render);
    DataServicesSlot::Set(&data);
    OptionServicesSlot::Set(&options);
    AutomationServicesSlot::Set(&automation);
    // Registry values can outlast a test, and a leftover ExePath would let a start succeed that is
    // meant to fail.
    plat::RegistryDelete(kProductKey, "ExePath");
    plat::RegistryDelete(kEditionKey, "ExePath");
    plat::RegistryDelete(kProductKey, "InstCDPath");
    // Tests count the boxes, so those of an earlier test have to go.
    plat::ClearRecordedBoxes();
    g_App.installFolder = folder.path();
  }

  // The recorders are members of the fixture and die with it, so the slots are emptied here;
  // otherwise they would point to destroyed objects. The final reset follows and no longer reaches
  // the recorders.
  void TearDown() override {
    NetServicesSlot::Set(nullptr);
    WorldServicesSlot::Set(nullptr);
    GumpServicesSlot::Set(nullptr);
    WindowServicesSlot::Set(nullptr);
    RenderServicesSlot::Set(nullptr);
    DataServicesSlot::Set(nullptr);
    OptionServicesSlot::Set(nullptr);
    AutomationServicesSlot::Set(nullptr);
    ServerConfigFiles::SetEnabled(false);
    g_LoginDoNotRemember = false;
    CApp::ResetForTests();
  }

  // The name may hold folders, as in "Desktop/acct/Shard/Hero/ko.cfg"; the tests create those with
  // plat::MakeFolders before writing.
  std::string file(const std::string& name) const { return folder.file(name); }
  void write(const std::string& name, const std::string& text) const { test::WriteText(file(name), text); }
  std::string read(const std::string& name) const { return test::ReadText(file(name)); }

  // Chooses a shard and character, as the login does.
  void chooseCharacter(const char* account, const char* shard, const char* character) {
    // The three names make up the character's folder, Desktop/account/shard/character. snprintf
    // cuts a name to its buffer and terminates it. Emptying the shard name afterwards undoes the
    // choice.
    snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", account);
    snprintf(g_App.shardName, sizeof g_App.shardName, "%s", shard);
    snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", character);
  }
};

}  // namespace apptest
