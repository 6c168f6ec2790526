/*
 * Runs the start and shut-down of the application object against a temporary installation folder,
 * with recorders in place of the subsystems. A test writes the small data files it needs,
 * registers the folder under a product or edition key where the case calls for it, and calls CApp.
 * It then compares g_App, g_Config, the recorded message boxes and the call log with what the
 * files should have produced. That state is global, so the tests rely on the fixture putting it
 * back between them.
 */
#include "app/MainLoop.h"
#include "app/SpeechFlood.h"
#include "src/ByteReader.h"
#include "tests/app/AppTestSupport.h"

using apptest::AppFixture;

namespace {

class AppInit : public AppFixture {
 protected:
  // Must run before CApp::Init, which takes the folder part of this path as the installation
  // folder. The tests write no client.exe, so only the text of the path counts.
  void install(const char* key = kProductKey) {
    plat::RegistrySetString(key, "ExePath", folder.path() + "/client.exe");
  }
};

// chardata.mul: five emote hues, then five speech hues, 16-bit little-endian.
std::string CharDataBytes() {
  // Entry 2 of both groups has a non-zero high byte (03 01 is 0x0103, 0D 02 is 0x020D), so swapped
  // bytes or a wrong index would show in the hue.
  const uint8_t bytes[20] = {0x01, 0x00, 0x02, 0x00, 0x03, 0x01, 0x04, 0x00, 0x05, 0x00,
                             0x0B, 0x00, 0x0C, 0x00, 0x0D, 0x02, 0x0E, 0x00, 0x0F, 0x00};
  // The length is given because the data holds zero bytes; built from the pointer alone, the
  // string would end after the first byte.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace

TEST_F(AppInit, FillsTheStateFromAnInstallationFolder) {
  install();
  // DefaultChar=2 picks the third hue of both groups in chardata.mul. ClientLogin=5 keeps the
  // obscenity filter on, which a first read with ClientLogin=1 turns off.
  write("ko.cfg", "Sound=off\r\nDefaultChar=2\r\nClientLogin=5\r\nLoginServerFile=servers.cfg\r\n");
  write("servers.cfg", "LoginServer=10.0.0.1,2593\r\n");
  write("chardata.mul", CharDataBytes());
  // speech.mul: {id u16 BE, length u16 BE, text}.
  write("speech.mul", std::string("\x00\x07\x00\x04" "bank" "\x01\x02\x00\x02" "hi", 14));
  // Map 1 gets no file, yet the mask expected below is 0x7: map0.mul accounts for bits 0 and 1,
  // and MAP2.mul for bit 2, found in spite of its capitals.
  write("map0.mul", "x");
  write("MAP2.mul", "x");
  // The fixture has already filled this in, so it is emptied to prove that Init takes the folder
  // from the registry.
  g_App.installFolder.clear();
  // What the speech flood held before is gone after the start; the queue
  // lives until the shut-down.
  AddSpeechBudget(40);
  // A value other than 50, so that the check below sees Init set the interval.
  g_FrameInterval = 7;
  CApp::Init();
  EXPECT_EQ(SpeechBudget(), 0);
  CApp::QueueSpeech("later", 1, 2);

  EXPECT_TRUE(g_App.initialised);
  EXPECT_EQ(g_App.installFolder, folder.path());
  EXPECT_EQ(g_Config.sound, 0);
  EXPECT_EQ(g_Config.obscenityFilter, 1);
  EXPECT_STREQ(g_Config.playerName, "KO Player");
  EXPECT_EQ(g_Config.hdUsage, 1);
  ASSERT_EQ(g_LoginServers.count, 1);
  EXPECT_EQ(g_LoginServers.entries[0].port, 2593);
  EXPECT_EQ(g_App.emoteHue, 0x0103);
  EXPECT_EQ(g_App.speechHue, 0x020D);
  EXPECT_EQ(g_App.speechFont, 3);
  EXPECT_EQ(g_App.partyHue, 144);
  EXPECT_EQ(g_FrameInterval, 50u);
  // The 14 bytes split into a record of 4 + 4 and one of 4 + 2. The second id, bytes 01 02, reads
  // as 0x0102.
  ASSERT_EQ(g_App.speechKeywords.size(), 2u);
  EXPECT_EQ(g_App.speechKeywords[0].text, "bank");
  EXPECT_EQ(g_App.speechKeywords[0].id, 7);
  EXPECT_EQ(g_App.speechKeywords[1].text, "hi");
  EXPECT_EQ(g_App.speechKeywords[1].id, 0x0102);
  EXPECT_EQ(CApp::GetMapFileMask(), 0x7u);
  EXPECT_EQ(g_App.warModeBytes[0], 4);
  EXPECT_EQ(g_App.requestedWarMode, -1);
  EXPECT_TRUE(log.has("AutomationLoad"));
  EXPECT_TRUE(log.has("ReadIGRRegistry"));
  EXPECT_TRUE(log.has("LoadMacros"));
  EXPECT_TRUE(plat::RecordedBoxes().empty());

  // Once only.
  g_Config.sound = 1;
  // The file still says Sound=off, so a second read of it would put the 1 back to 0.
  CApp::Init();
  EXPECT_EQ(g_Config.sound, 1);

  // The line queued before the second Init is still waiting, so that call did not empty the queue
  // either.
  EXPECT_EQ(QueuedSpeechLines(), 1u);
  CApp::shutdown();
  EXPECT_FALSE(g_App.initialised);
  EXPECT_TRUE(log.has("FreeMacroList"));
  EXPECT_EQ(QueuedSpeechLines(), 0u);
}

// The fixture has removed ExePath from both keys. A readable ko.cfg is present all the same, so
// the sound still being 1 shows that Init stopped before the configuration.
TEST_F(AppInit, MissingExePathShowsTheBoxAndGoesOn) {
  write("ko.cfg", "Sound=off\r\n");
  CApp::Init();
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  const plat::RecordedBox& box = plat::RecordedBoxes()[0];
  EXPECT_EQ(box.caption, "ERROR");
  EXPECT_EQ(box.text,
            "Kestra Online does not appear to be installed correctly on your system.\n\n"
            "Please reinstall its data folder, or write one with the data kit (datakit --out <folder> --register) "
            "and start the game again.");
  EXPECT_EQ(box.icon, plat::BoxIcon::Error);
  EXPECT_FALSE(g_App.initialised);
  EXPECT_EQ(g_Config.sound, 1);
  EXPECT_EQ(g_App.speechHue, 995);
  EXPECT_FALSE(log.has("LoadMacros"));
}

// The product key, once it exists, is the one read: the edition key is only
// its stand-in when the product key is absent altogether.
TEST_F(AppInit, ProductKeyWithoutExePathDoesNotFallBackToTheEditionKey) {
  // This value makes the product key exist without an ExePath, while the edition key gets a valid
  // one.
  plat::RegistrySetString(kProductKey, "StartExePath", "/elsewhere/launcher.exe");
  install(kEditionKey);
  write("ko.cfg", "ClientLogin=5\r\n");
  CApp::Init();
  // The fixture does not delete this value. It goes before the first ASSERT, which would leave the
  // test on failure and let the key reach later tests.
  plat::RegistryDelete(kProductKey, "StartExePath");
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "ERROR");
  EXPECT_FALSE(g_App.initialised);
}

TEST_F(AppInit, EditionKeyAndMapMaskWithoutMap0) {
  install(kEditionKey);
  write("ko.cfg", "ClientLogin=5\r\n");
  write("map2.mul", "x");
  CApp::Init();
  EXPECT_TRUE(g_App.initialised);
  // Only bit 2 is set (1 << 2 is 4); without map0.mul bits 0 and 1 stay clear.
  EXPECT_EQ(CApp::GetMapFileMask(), 0x4u);
  // No chardata.mul anywhere: the start hue, not the file default.
  EXPECT_EQ(g_App.speechHue, 995);
  EXPECT_EQ(g_App.emoteHue, 995);
  EXPECT_EQ(g_App.charData.speechHues[0], CharData::kDefaultSpeechHue);
}

TEST_F(AppInit, Paths) {
  EXPECT_EQ(CApp::get_HDpath("x.mul"), folder.path() + "/x.mul");
  // A folder that already ends in a slash gets no second one.
  g_App.installFolder = folder.path() + "/";
  EXPECT_EQ(CApp::get_HDpath("x.mul"), folder.path() + "/x.mul");
  g_App.installFolder.clear();
  // With no folder known, paths are relative to the current directory.
  EXPECT_EQ(CApp::get_HDpath("x.mul"), "./x.mul");
  // No CD folder: nothing is found there, and the program goes on.
  EXPECT_EQ(CApp::get_CDpath("x.mul"), "");
  install();
  // Init reads this value, and get_CDpath puts "/client/" between it and the name.
  plat::RegistrySetString(kProductKey, "InstCDPath", "/media/cd");
  write("ko.cfg", "ClientLogin=5\r\n");
  CApp::Init();
  EXPECT_EQ(CApp::get_CDpath("x.mul"), "/media/cd/client/x.mul");
  // A configured data path takes the place of the registry one and gets no "/client/". Its last
  // character is one backslash, which counts as a separator, so no slash is added.
  snprintf(g_Config.cdRomDataPath, sizeof g_Config.cdRomDataPath, "/other\\");
  EXPECT_EQ(CApp::get_CDpath("x.mul"), "/other\\x.mul");
}

TEST_F(AppInit, CharacterDataInTheCharacterFolder) {
  chooseCharacter("acct", "Shard", "Hero");
  ASSERT_TRUE(plat::MakeFolders(file("Desktop/acct/Shard/Hero")));
  write("chardata.mul", CharDataBytes());
  // Twenty equal bytes make every hue 0x1111, a value the file in the installation folder does not
  // hold.
  write("Desktop/acct/Shard/Hero/chardata.mul", std::string(20, '\x11'));
  g_Config.defaultChar = 4;
  CApp::LoadCharData();
  EXPECT_EQ(g_App.speechHue, 0x1111);

  g_App.charData.speechHues[4] = 0x0222;
  CApp::SaveCharData();
  std::string saved = read("Desktop/acct/Shard/Hero/chardata.mul");
  ASSERT_EQ(saved.size(), 20u);
  // Speech hue 4 follows five emote hues and four speech hues of two bytes: 10 + 8 = 18, low byte
  // first.
  EXPECT_EQ(uint8_t(saved[18]), 0x22);
  EXPECT_EQ(uint8_t(saved[19]), 0x02);
  // The save went to the character's folder and left the shared file as it was.
  EXPECT_EQ(read("chardata.mul"), CharDataBytes());

  // A short file keeps the defaults for what it lacks.
  write("Desktop/acct/Shard/Hero/chardata.mul", std::string("\x05\x00", 2));
  // Two bytes fill only the first emote hue. The 0x0222 set above must not survive, so the load
  // starts again from the defaults.
  CApp::LoadCharData();
  EXPECT_EQ(g_App.charData.emoteHues[0], 5);
  EXPECT_EQ(g_App.charData.speechHues[4], CharData::kDefaultSpeechHue);
}

TEST_F(AppInit, PlayerObjectOutOfMemoryAndVersion) {
  // The recorder now answers that the player could not be created, which leads to the report; the
  // serial 0x1234 is logged as decimal 4660.
  world.playerValid = false;
  g_App.playerSerial = 0x1234;
  CApp::LoadPlayerFile();
  EXPECT_TRUE(log.has("CreatePlayerObject 4660"));
  EXPECT_NE(std::string(KOReport::lastText()).find("CApp::LoadPlayerFile: either pointer 'pPlayerObject'"),
            std::string::npos);

  EXPECT_STREQ(CVersionManager::GetVersionString(), "4.0.0p");

  try {
    OutOfMemoryExit();
    // Reached only if OutOfMemoryExit returns; the test exit throws ExitCalled instead of ending
    // the process.
    FAIL() << "no exit";
  } catch (const test::ExitCalled& e) {
    EXPECT_EQ(e.code, 1);
    EXPECT_TRUE(e.runsExitList);
  }
  ASSERT_FALSE(plat::RecordedBoxes().empty());
  EXPECT_EQ(plat::RecordedBoxes().back().caption, "Out of memory");
}
