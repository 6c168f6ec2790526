/*
 * Checks how ko.cfg is read into g_Config, the server lists and the subsystems behind the
 * recorders. A test writes a configuration, calls CApp::readConfig with a flag that asks for the
 * chosen character's file, and compares the results. One large file covers the forms a value can
 * take; the later tests cover which file is picked, which directives a character read skips, and
 * what happens only once. Values carry over from one read to the next, so tests that read several
 * files reset the configuration where it matters.
 */
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "tests/app/AppTestSupport.h"

using apptest::AppFixture;

namespace {

class ConfigRead : public AppFixture {};

// One line per value form, with the odd spellings the format allows.
const char* const kGeneratedCfg =
    "Sound=on\r\n"
    "Music=OFF\r\n"
    "FrameCounter=YES\r\n"
    "ShowTips = on\r\n"                 // the value is "= on": not a flag word
    "Footsteps=\toff\r\n"               // a tab after the delimiter is skipped
    "ObsceneWord=whatever\r\n"          // kept, not applied
    "NoSuchDirective=1\r\n"
    "SoundVol=\r\n"                     // empty value: skipped
    "MusicVol=12abc\r\n"
    "ToolTipPreDelay=20\r\n"
    "PopupHelpPreDelay=5000\r\n"
    "ToolTipFont=-4\r\n"
    "PopupHelpTextFont=9\r\n"
    "SkillReportDiff=500\r\n"
    "LastServerID=-3\r\n"
    "DefaultChar=7\r\n"
    "NextLoginKey=300\r\n"
    "SpamLimit=abc\r\n"
    "ClientLogin=5\r\n"
    "AllowWindowResize=maybe\r\n"
    "PopupHelpEnabled=on\r\n"
    "PopupHelpSticky=1\r\n"
    "PopupHelpPersistant=false\r\n"
    "EnableMessenger=true\r\n"
    "KOMessengerPing=1\r\n"
    "TranslationServerAutomatic=true\r\n"
    "GlobalQueue=no\r\n"
    "RuntimeDebugMsg=yes\r\n"
    "MouseThread=fast\r\n"
    "Mouse=slow\r\n"
    "HdUsage=max\r\n"
    "ColorOutOfRange=off\r\n"
    "use565=on\r\n"
    "PageFlip=gdi\r\n"
    "OrderCache=art, Startup ,x\r\n"
    "OrderCacheOnStartup=on\r\n"
    "OrderCache=gumps,STARTUP\r\n"
    "ChatColorSelfText=#ff0000\r\n"
    "ChatColorSelfName=16711680\r\n"
    "ChatColorOpsText=#0g0000\r\n"
    "HighlightColorEnemy=#00ff00\r\n"
    "HighlightColorMurderer=1153\r\n"
    "PartyMessageColor=77\r\n"
    "PlayerName=Sir Test Person\r\n"
    "AcctID=\r\n"
    "AcctLastName=abcdefghijklmnopqrstuvwxyz0123456789abcdef\r\n"
    "Password=nop\r\n"
    "AcctPassword=ABC\r\n"
    "CdRomDataPath=/cdrom/data\r\n"
    "GamePlayWindowSize=800x600\r\n"
    "FullScreenRes=1024x768\r\n"
    "ItemPropsMode=always up please\r\n"
    "JournalSaveFile=journal.txt\r\n"
    "FileManagerAddSearchPath=/extra/path\r\n"
    "CircleTransPos=10,20\r\n"
    "CircleTransRadius=90\r\n"
    "HouseCacheSize=50\r\n"
    "TranslationServerTranslatorName=Bob\r\n"
    "TranslationServerIPAddress=tr.example.net,1\r\n"
    "LoginServer=10.0.0.1,2593\r\n"
    "LoginServer=login.example.net,2594\r\n"
    "BackupLoginServer=10.0.0.2,2595\r\n"
    "EditServer=edit.example.net,2600\r\n"
    "UserCentral=1.2.3.4,5555\r\n"
    "UserLanguageCodeString=DEU\r\n";

}  // namespace

TEST_F(ConfigRead, GeneratedFileAppliesEveryForm) {
  // Only the edit server's name resolves; other names get an empty list, as a failed lookup would.
  plat::SetHostResolver([](const std::string& host) {
    return host == "edit.example.net" ? std::vector<uint32_t>{0xC0A80001} : std::vector<uint32_t>{};
  });
  // Set to 1 beforehand to show that "maybe", which is no flag word, leaves the value alone.
  g_Config.allowWindowResize = 1;
  write("ko.cfg", kGeneratedCfg);
  CApp::readConfig("ko.cfg", false);
  // Removed right after the read, ahead of the ASSERT lines, so that a failure cannot leave the
  // resolver to later tests.
  plat::SetHostResolver(nullptr);

  const ConfigState& c = g_Config;
  EXPECT_EQ(c.sound, 1);
  EXPECT_EQ(c.music, 0);
  EXPECT_EQ(c.frameCounter, 1);
  EXPECT_EQ(c.showTips, 0);
  EXPECT_EQ(c.footsteps, 0);
  // The empty value was skipped, so the volume keeps its default.
  EXPECT_EQ(c.soundVol, 255);
  // Digits are read up to the first other character, so "12abc" gives 12; "abc" gives 0 for the
  // spam limit below.
  EXPECT_EQ(c.musicVol, 12);
  // Numbers outside a directive's range are moved to its nearest end: 20 rises to 100 here, font 9
  // falls to 2, a report difference of 500 to 100, and -4 and -3 rise to 0.
  EXPECT_EQ(c.toolTipPreDelay, 100);
  EXPECT_EQ(c.popupHelpPreDelay, 5000);
  EXPECT_EQ(c.toolTipFont, 0);
  EXPECT_EQ(c.popupHelpTextFont, 2);
  EXPECT_EQ(c.skillReportDiff, 100);
  EXPECT_EQ(c.lastServerID, 0);
  // Unlike the ranges above, 7 is not moved to the highest index but becomes 0.
  EXPECT_EQ(c.defaultChar, 0);
  // Only the low byte is kept: 300 - 256 = 44.
  EXPECT_EQ(c.nextLoginKey, 300 & 0xFF);
  EXPECT_EQ(c.spamLimit, 0);
  EXPECT_EQ(c.allowWindowResize, 1);
  EXPECT_EQ(c.popupHelpEnabled, 0);
  EXPECT_EQ(c.popupHelpSticky, 1);
  EXPECT_EQ(c.popupHelpPersistant, 0);
  EXPECT_EQ(c.enableMessenger, 1);
  EXPECT_EQ(c.koMessengerPing, 0);
  EXPECT_EQ(c.translationServerAutomatic, 1);
  EXPECT_EQ(c.globalQueue, 0);
  EXPECT_EQ(c.runtimeDebugMsg, 0);   // only "on" sets it
  EXPECT_EQ(c.mouseThread, 0);
  EXPECT_EQ(c.hdUsage, 1);
  EXPECT_EQ(c.colorOutOfRange, 0);
  EXPECT_EQ(c.use565, 1);
  // "gdi" turns page flipping off and sets gdiFullScreen in its place.
  EXPECT_EQ(c.pageFlip, 0);
  EXPECT_EQ(c.gdiFullScreen, 1);
  EXPECT_EQ(c.orderCacheOnStartup, 1);
  // Colours are packed with five bits per part: red 255 >> 3 is 31, and 31 << 10 is 0x7C00. The
  // decimal 16711680 is 0xFF0000 and gives the same result.
  EXPECT_EQ(c.chatColorSelfText, 0x7C00);
  EXPECT_EQ(c.chatColorSelfName, 0x7C00);
  // The g is no hex digit, and the colour comes out as 0.
  EXPECT_EQ(c.chatColorOpsText, 0);
  // Green 255 >> 3 is 31, and 31 << 5 is 0x03E0; the lowest bit is set on top. One directive fills
  // both this packed colour and the plain number checked next.
  EXPECT_EQ(c.highlightColors[5], 0x03E0 | 1);
  EXPECT_EQ(c.highlightColorEnemy, 0);   // atoi of "#00ff00"
  EXPECT_EQ(c.highlightColorMurderer, 1153);
  EXPECT_EQ(c.partyMessageColor, 77);
  // The party colour is kept twice, in the configuration and in the application object.
  EXPECT_EQ(g_App.partyHue, 77);
  EXPECT_STREQ(c.playerName, "Sir Test Person");
  // The 42 characters are cut to 31, which with the terminator make 32 bytes.
  EXPECT_STREQ(c.acctLastName, "abcdefghijklmnopqrstuvwxyz01234");   // bounded by its buffer
  // Passwords are stored with 13 added to each character code: n (110) gives a (97), and A (65) in
  // the next one gives the digit 4 (52).
  EXPECT_STREQ(c.password, "abc");
  EXPECT_STREQ(c.acctPassword, "456");
  EXPECT_STREQ(c.cdRomDataPath, "/cdrom/data");
  EXPECT_STREQ(c.gamePlayWindowSize, "800x600");
  EXPECT_STREQ(c.fullScreenRes, "1024x768");
  EXPECT_STREQ(c.itemPropsMode, "always up please");
  EXPECT_EQ(c.journalSaveFile, "journal.txt");
  // Naming a journal file also turns saving on.
  EXPECT_TRUE(c.saveJournal);
  EXPECT_EQ(c.clientLogin, 5);

  ASSERT_EQ(g_LoginServers.count, 2);
  EXPECT_EQ(g_LoginServers.selected, 0);
  // The first number of the dotted address lands in the highest byte.
  EXPECT_EQ(g_LoginServers.entries[0].address, 0x0A000001u);
  EXPECT_EQ(g_LoginServers.entries[0].port, 2593);
  EXPECT_EQ(g_LoginServers.entries[0].host, "");
  // A host name is kept as written, with its comma and port, and the address and port stay 0.
  EXPECT_EQ(g_LoginServers.entries[1].host, "login.example.net,2594");
  EXPECT_EQ(g_LoginServers.entries[1].address, 0u);
  EXPECT_EQ(g_LoginServers.entries[1].port, 0);
  ASSERT_EQ(g_BackupLoginServers.count, 1);
  // Reading a backup server selects none, while the main list above starts at entry 0.
  EXPECT_EQ(g_BackupLoginServers.selected, -1);
  EXPECT_EQ(g_BackupLoginServers.entries[0].port, 2595);
  // The edit server's name, by contrast, is resolved during the read and gives the resolver's
  // answer.
  EXPECT_EQ(c.editServerAddress, 0xC0A80001u);
  EXPECT_EQ(c.editServerPort, 2600);
  EXPECT_TRUE(CharListContextMenus());   // a configured edit server counts as the flag
  EXPECT_EQ(c.userCentralAddress, 0x01020304u);
  EXPECT_EQ(c.userCentralPort, 5555);

  // Directives that concern a subsystem must also reach it. The translation server's name does not
  // resolve, and the expected call carries 0x7F000001 and port 28888, not the port 1 of the file.
  for (const char* call : {"DisablePopupHelp", "SetPopupHelpSticky", "ClearPopupHelpPersistent",
                           "SetTranslationAutomatic 10", "SetRangeColoring 0", "ResetPixelFormat555",
                           "SetItemPropsMode 1 nosave",
                           "AddSearchPath /extra/path", "SetCircleTransCentre 10,20",
                           "SetCircleTransRadius 90", "TrimMultiCache 50", "SetTranslatorName Bob",
                           "SetTranslationServer 2130706433:28888"})
    EXPECT_TRUE(log.has(call)) << call;
  // The window size reached the game window's own setter.
  EXPECT_EQ(GetGameWindowWidth(), 800);
  EXPECT_EQ(GetGameWindowHeight(), 600);
  // The window size and the edit server flag are held outside g_Config, so they are set back here
  // for the tests that follow.
  SetGameWindowSize(640, 480);
  SetEditServerConfigured(false);
}

TEST_F(ConfigRead, PageFlipAndGdiFullScreen) {
  // A GDIFullScreen line has the last word: after "off", PageFlip=gdi no longer turns the mode on,
  // and after "on", PageFlip=off does not clear it. The last case names neither directive and
  // shows the defaults.
  struct Case {
    const char* text;
    int pageFlip, gdi;
  } cases[] = {
      {"PageFlip=on\n", 1, 0},
      {"PageFlip=GDI\n", 0, 1},
      {"PageFlip=off\n", 0, 0},
      {"GDIFullScreen=on\nPageFlip=off\n", 0, 1},
      {"GDIFullScreen=off\nPageFlip=gdi\n", 0, 0},
      {"ClientLogin=4\n", 1, 0},
  };
  for (const Case& c : cases) {
    // Without this, a GDIFullScreen line of one case would still count in the next.
    ResetConfigForTests();
    write("ko.cfg", c.text);
    CApp::readConfig("ko.cfg", false);
    EXPECT_EQ(g_Config.pageFlip, c.pageFlip) << c.text;
    EXPECT_EQ(g_Config.gdiFullScreen, c.gdi) << c.text;
  }
}

TEST_F(ConfigRead, MissingFileIsReported) {
  CApp::readConfig("nothere.cfg", false);
  // The quotes are empty: the report does not repeat the name that was asked for.
  EXPECT_STREQ(KOReport::lastText(), "File:config, Function:CApp::readConfig: cannot open file ''.\n");
}

TEST_F(ConfigRead, CharacterFileSkipsGlobalOnlyDirectives) {
  // Both files set the password and the login count, with different values, so a result would tell
  // which file it came from.
  write("ko.cfg", "ClientLogin=7\nAcctPassword=ABC\nSound=off\nFullScreen=on\n");
  chooseCharacter("acct", "Shard One", "Hero");
  ASSERT_TRUE(plat::MakeFolders(file("Desktop/acct/Shard One/Hero")));
  write("Desktop/acct/Shard One/Hero/ko.cfg",
        "AcctPassword=XYZ\nClientLogin=9\nNextLoginKey=5\nMusic=off\nFullScreen=on\n"
        "LoginServer=10.0.0.9,2593\nNumPassTries=3\n");
  // The flag asks for the character's own file, which exists here and is therefore the one read.
  CApp::readConfig("ko.cfg", true);
  EXPECT_STREQ(g_Config.acctPassword, "");
  EXPECT_EQ(g_Config.clientLogin, 0);
  EXPECT_EQ(g_Config.nextLoginKey, 0);
  // Shows that the file was read and only the global directives in it were skipped.
  EXPECT_EQ(g_Config.music, 0);
  EXPECT_EQ(g_Config.fullScreen, 0);      // only with server-kept files
  EXPECT_EQ(g_LoginServers.count, 0);     // the login lists are global

  // The global file read as itself applies all of them.
  g_App.shardName[0] = 0;
  // With no shard there is no character, so the same call reads the installation folder's file,
  // and the flag alone does not make it a character read.
  CApp::readConfig("ko.cfg", true);
  EXPECT_STREQ(g_Config.acctPassword, "456");
  EXPECT_EQ(g_Config.clientLogin, 7);
  EXPECT_EQ(g_Config.fullScreen, 1);
}

TEST_F(ConfigRead, MissingCharacterFileFallsBackAsACharacterRead) {
  write("ko.cfg", "ClientLogin=7\nAcctPassword=ABC\nSound=off\nAcctID=person\n");
  chooseCharacter("acct", "Shard", "Nobody");
  // No folder was made for this character, so the file in the installation folder is read, yet its
  // global directives stay skipped.
  CApp::readConfig("ko.cfg", true);
  EXPECT_EQ(g_Config.sound, 0);
  EXPECT_STREQ(g_Config.acctPassword, "");   // still a character read
  EXPECT_EQ(g_Config.clientLogin, 0);
  // The account the session logged in with, not the one the file remembers.
  EXPECT_STREQ(g_Config.acctID, "acct");
}

TEST_F(ConfigRead, ServerKeptFilesResetOptionsAndAllowFullScreen) {
  ServerConfigFiles::SetEnabled(true);
  chooseCharacter("acct", "Shard", "Hero");
  ASSERT_TRUE(plat::MakeFolders(file("Desktop/common")));
  write("Desktop/common/ko.cfg", "FullScreen=on\nClientLogin=3\n");
  // The common file does not mention the volume, so getting 255 back proves that options are reset
  // before the read. The login count must come through both the reset and the file's ClientLogin=3
  // unchanged.
  g_Config.soundVol = 10;
  g_Config.clientLogin = 8;
  CApp::readConfig("ko.cfg", true);
  EXPECT_EQ(g_Config.soundVol, 255);
  EXPECT_EQ(g_Config.fullScreen, 1);
  EXPECT_EQ(g_Config.clientLogin, 8);
}

TEST_F(ConfigRead, FirstLoginsTurnTheObscenityFilterOffOnce) {
  write("ko.cfg", "ObscenityFilter=on\r\nClientLogin=1\r\n");
  CApp::readConfig("ko.cfg", false);
  // ClientLogin=1 overrides the "on" in the file. The file is rewritten too, with only that word
  // changed and the line ends kept.
  EXPECT_EQ(g_Config.obscenityFilter, 0);
  EXPECT_EQ(read("ko.cfg"), "ObscenityFilter=off\r\nClientLogin=1\r\n");
  // The same file again: the filter now stays on, because the change was already made in this run.
  write("ko.cfg", "ObscenityFilter=on\r\nClientLogin=1\r\n");
  CApp::readConfig("ko.cfg", false);
  EXPECT_EQ(g_Config.obscenityFilter, 1);   // once per run
}

TEST_F(ConfigRead, LoginFileListsServersAndNinthIsDropped) {
  std::string text;
  // Nine servers for a list of eight: the ninth is reported and dropped, and the eighth,
  // 0x0A000008, stays last.
  for (int i = 1; i <= 9; ++i) text += "LoginServer=10.0.0." + std::to_string(i) + ",2593\n";
  text += "ClientLogin=5\n";
  write("login.cfg", text);
  // No LoginServerFile line has been read yet, so the name is the default, login.cfg.
  CApp::readConfig(LoginFileName().c_str(), false);
  EXPECT_EQ(g_LoginServers.count, kMaxLoginServers);
  EXPECT_EQ(g_LoginServers.entries[7].address, 0x0A000008u);
  EXPECT_NE(std::string(KOReport::lastText()).find("more than 8 login servers"), std::string::npos);

  write("other.cfg", "LoginServer=10.1.1.1,2593\nClientLogin=5\n");
  write("ko.cfg", "LoginServerFile=other.cfg\nClientLogin=5\n");
  // Empties the full list, which would otherwise have no room for the server of other.cfg.
  ResetConfigForTests();
  CApp::readConfig("ko.cfg", false);
  EXPECT_EQ(LoginFileName(), "other.cfg");
  // Takes a second read: the first one, of ko.cfg, only supplies the name of the file that lists
  // the servers.
  CApp::readConfig(LoginFileName().c_str(), false);
  EXPECT_EQ(g_LoginServers.entries[0].address, 0x0A010101u);
}

TEST_F(ConfigRead, GetKOCfgDirectiveReadsWithoutApplying) {
  write("ko.cfg", "Sound=off\r\nUserLanguageCodeString=DEU extra\r\nMusic = on\r\n");
  // Room for two characters and the terminator, so "DEU" is cut to "DE".
  char buffer[3];
  EXPECT_TRUE(getKOCfgDirective(kCfgUserLanguageCodeString, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "DE");   // cut to the buffer
  char word[16];
  EXPECT_TRUE(getKOCfgDirective(kCfgMusic, word, sizeof word));
  // The value starts after the space that ends the name, and only its first word is returned: "=
  // on" gives "=".
  EXPECT_STREQ(word, "=");
  EXPECT_FALSE(getKOCfgDirective(kCfgCacheSize, word, sizeof word));
  // The file says Sound=off, but the lookups above leave the configuration as it was.
  EXPECT_EQ(g_Config.sound, 1);
  plat::RemoveFile(file("ko.cfg"));
  // A missing file gives false, the same answer as a missing directive.
  EXPECT_FALSE(getKOCfgDirective(kCfgSound, word, sizeof word));
}
