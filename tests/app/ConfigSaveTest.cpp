/*
 * Saves directives into a ko.cfg in the fixture's folder and compares the whole text afterwards,
 * so a stray change to a comment, a blank line or a line end fails too. A test writes the file,
 * saves one or more directives and, where it matters, reads the result back through
 * CApp::readConfig into g_Config. The chosen character and g_LoginDoNotRemember are shared state
 * that picks the file and the password rules, so they are set before the save they govern.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "tests/app/AppTestSupport.h"

using apptest::AppFixture;

namespace {

class ConfigSave : public AppFixture {};

// The lower-case "music" needs a lookup that ignores case, and its rewritten form, Music=off,
// shows that a saved line takes the table's spelling.
const std::string kUserFile =
    "; my settings\r\n"
    "Sound=on\r\n"
    "music=on\r\n"
    "   \r\n"
    "SoundVol=100\r\n"
    "Unknown=whatever\r\n";

}  // namespace

TEST_F(ConfigSave, ExistingLineIsRewrittenInPlace) {
  write("ko.cfg", kUserFile);
  saveConfigDirective(kCfgMusic, "off");
  EXPECT_EQ(read("ko.cfg"),
            "; my settings\r\nSound=on\r\nMusic=off\r\n   \r\nSoundVol=100\r\nUnknown=whatever\r\n");
  saveConfigDirective(kCfgSoundVol, "7");
  EXPECT_EQ(read("ko.cfg"),
            "; my settings\r\nSound=on\r\nMusic=off\r\n   \r\nSoundVol=7\r\nUnknown=whatever\r\n");
  // A save goes through ko.cfg.tmp beside the file, and a finished one must leave nothing there.
  EXPECT_FALSE(plat::ResolvePath(file("ko.cfg.tmp")));
}

TEST_F(ConfigSave, AbsentLineIsAppended) {
  write("ko.cfg", kUserFile);
  saveConfigDirective(kCfgCacheSize, "5");
  // An appended line ends in a bare \n even where the rest of the file uses \r\n.
  EXPECT_EQ(read("ko.cfg"), kUserFile + "CacheSize=5\n");
  // A last line without its line end keeps its own line.
  write("ko.cfg", "Sound=on");
  saveConfigDirective(kCfgCacheSize, "5");
  EXPECT_EQ(read("ko.cfg"), "Sound=on\nCacheSize=5\n");
  // No file yet: it is made.
  plat::RemoveFile(file("ko.cfg"));
  saveConfigDirective(kCfgMusic, "off");
  EXPECT_EQ(read("ko.cfg"), "Music=off\n");
}

TEST_F(ConfigSave, UnwritableFileIsReportedAndKept) {
  write("ko.cfg", kUserFile);
  // The folder stays writable, so replacing the file through its neighbour could still succeed;
  // the save has to respect the file's own mode.
  chmod(file("ko.cfg").c_str(), 0444);
  saveConfigDirective(kCfgMusic, "off");
  EXPECT_STREQ(KOReport::lastText(), "saveConfigDirective: cannot open 'ko.cfg'. why? mode is 'wb'.\n");
  saveConfigDirective(kCfgCacheSize, "5");
  // Music has a line to rewrite and CacheSize has none; the append path reports the shorter text.
  EXPECT_STREQ(KOReport::lastText(), "saveConfigDirective: cannot open 'ko.cfg'.\n");
  EXPECT_EQ(read("ko.cfg"), kUserFile);
  chmod(file("ko.cfg").c_str(), 0644);

  // The new text cannot be written beside the file: the old one is intact.
  ASSERT_TRUE(plat::MakeFolder(file("ko.cfg.tmp")));
  // A folder of that name cannot be opened for writing, so the save has to give up before it
  // touches ko.cfg.
  saveConfigDirective(kCfgMusic, "off");
  EXPECT_EQ(read("ko.cfg"), kUserFile);
  EXPECT_STREQ(KOReport::lastText(), "saveConfigDirective: cannot open 'ko.cfg'. why? mode is 'wb'.\n");
}

// Masks off the file type, so a regular file of mode 0600 gives 0600 and not 0100600. A failed
// stat gives 0, which cannot pass for the 0600 the callers expect.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(ConfigSave, AFileHoldingThePasswordStaysTheOwners) {
  write("ko.cfg", kUserFile);
  ASSERT_EQ(chmod(file("ko.cfg").c_str(), 0600), 0);
  // A replacement file made with default permissions would usually be readable by others, so the
  // save has to carry the old mode over.
  saveConfigDirective(kCfgMusic, "off");
  EXPECT_EQ(read("ko.cfg"), "; my settings\r\nSound=on\r\nMusic=off\r\n   \r\nSoundVol=100\r\nUnknown=whatever\r\n");
  EXPECT_EQ(ModeOf(file("ko.cfg")), 0600u);

  // A file made to hold the password is the owner's alone from the start.
  plat::RemoveFile(file("ko.cfg"));
  saveConfigDirective(kCfgAcctPassword, "secret");
  EXPECT_NE(read("ko.cfg").find("AcctPassword="), std::string::npos);
  EXPECT_EQ(ModeOf(file("ko.cfg")), 0600u);
}

TEST_F(ConfigSave, ALinkedFileIsSavedWhereTheLinkLeads) {
  ASSERT_TRUE(plat::MakeFolder(file("mine")));
  write("mine/ko.cfg", kUserFile);
  ASSERT_EQ(symlink("mine/ko.cfg", file("ko.cfg").c_str()), 0);
  saveConfigDirective(kCfgMusic, "off");
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and never show a link.
  ASSERT_EQ(lstat(file("ko.cfg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_EQ(read("mine/ko.cfg"), "; my settings\r\nSound=on\r\nMusic=off\r\n   \r\nSoundVol=100\r\nUnknown=whatever\r\n");
  CApp::readConfig("ko.cfg", false);
  EXPECT_FALSE(g_Config.music);
}

// A name from the server holding line ends stays one directive: it cannot
// set the journal file at the next read.
TEST_F(ConfigSave, LineEndsInAValueAreNotWritten) {
  write("ko.cfg", kUserFile);
  const char* hostile = "Bob\r\nJournalSaveFile=/tmp/owned\r\n";
  saveConfigDirective(kCfgPlayerName, hostile);
  // The first save appends the line and the second finds and rewrites it, so both ways of writing
  // must drop the line ends.
  saveConfigDirective(kCfgPlayerName, hostile);   // rewritten in place
  saveConfigDirective(kCfgSoundVol, "7\n");
  // The PlayerName line was appended with \n and now ends in \r\n, because a rewritten line gets
  // \r\n.
  EXPECT_EQ(read("ko.cfg"),
            "; my settings\r\nSound=on\r\nmusic=on\r\n   \r\nSoundVol=7\r\nUnknown=whatever\r\n"
            "PlayerName=BobJournalSaveFile=/tmp/owned\r\n");
  g_Config.journalSaveFile.clear();
  g_Config.saveJournal = false;
  CApp::readConfig("ko.cfg", false);
  EXPECT_EQ(g_Config.journalSaveFile, "");
  EXPECT_FALSE(g_Config.saveJournal);
}

TEST_F(ConfigSave, CharacterFileIsMadeFromTheGlobalOne) {
  write("ko.cfg", kUserFile);
  chooseCharacter("acct", "Shard", "Hero");
  // Without the character's folder the global file takes the save.
  saveConfigDirective(kCfgSound, "off");
  EXPECT_NE(read("ko.cfg").find("Sound=off\r\n"), std::string::npos);

  write("ko.cfg", kUserFile);
  ASSERT_TRUE(plat::MakeFolders(file("Desktop/acct/Shard/Hero")));
  // Once the character's folder exists, the save copies the global file's lines into a new
  // character file with the one directive changed, and leaves the global file as it was.
  saveConfigDirective(kCfgSound, "off");
  EXPECT_EQ(read("ko.cfg"), kUserFile);
  EXPECT_EQ(read("Desktop/acct/Shard/Hero/ko.cfg"),
            "; my settings\r\nSound=off\r\nmusic=on\r\n   \r\nSoundVol=100\r\nUnknown=whatever\r\n");
  saveConfigDirective(kCfgCacheSize, "9");
  EXPECT_EQ(read("Desktop/acct/Shard/Hero/ko.cfg"),
            "; my settings\r\nSound=off\r\nmusic=on\r\n   \r\nSoundVol=100\r\nUnknown=whatever\r\nCacheSize=9\n");
  // The global save leaves the character's file alone.
  saveGlobalConfigDirective(kCfgClientLogin, "3");
  EXPECT_EQ(read("ko.cfg"), kUserFile + "ClientLogin=3\n");
}

TEST_F(ConfigSave, PasswordRules) {
  // Scrambled on the way out, read back plain.
  write("ko.cfg", "Sound=on\r\n");
  saveConfigDirective(kCfgAcctPassword, "abc~");
  // Each character moves up by 13: a, b, c become n, o, p. The tilde gives 126 + 13 = 139, which
  // is over 127, so 95 comes off and 44, a comma, is stored.
  EXPECT_EQ(read("ko.cfg"), "Sound=on\r\nAcctPassword=nop,\n");
  g_Config.clientLogin = 5;
  write("ko.cfg", read("ko.cfg") + "ClientLogin=5\n");
  CApp::readConfig("ko.cfg", false);
  EXPECT_STREQ(g_Config.acctPassword, "abc~");

  // While a character is chosen the password directives are removed, never
  // written.
  chooseCharacter("acct", "Shard", "Hero");
  ASSERT_TRUE(plat::MakeFolders(file("Desktop/acct/Shard/Hero")));
  write("Desktop/acct/Shard/Hero/ko.cfg", "AcctPassword=xyz\r\nSound=on\r\nRememberAcctPW=on\r\n");
  saveConfigDirective(kCfgAcctPassword, "secret");
  EXPECT_EQ(read("Desktop/acct/Shard/Hero/ko.cfg"), "Sound=on\r\nRememberAcctPW=on\r\n");
  // With the line already gone, a further save must not append one.
  saveConfigDirective(kCfgAcctPassword, "secret");
  saveConfigDirective(kCfgNumPassTries, "3");
  EXPECT_EQ(read("Desktop/acct/Shard/Hero/ko.cfg"), "Sound=on\r\nRememberAcctPW=on\r\n");
  saveConfigDirective(kCfgRememberAcctPW, "on");
  EXPECT_EQ(read("Desktop/acct/Shard/Hero/ko.cfg"), "Sound=on\r\n");

  // The do-not-remember flag rules the global file too.
  g_App.shardName[0] = 0;
  g_LoginDoNotRemember = true;
  std::string before = read("ko.cfg");
  saveGlobalConfigDirective(kCfgAcctPassword, "secret");
  EXPECT_EQ(read("ko.cfg"), "Sound=on\r\nClientLogin=5\n");
  saveGlobalConfigDirective(kCfgAcctPassword, "secret");
  EXPECT_EQ(read("ko.cfg"), "Sound=on\r\nClientLogin=5\n");
  // ...and the reader ignores a stored account password.
  write("ko.cfg", "AcctPassword=nop\nClientLogin=5\n");
  // The stored nop is the scrambled form of abc, so a reader that took it would leave abc here.
  // Clearing the field first removes what the earlier read left.
  g_Config.acctPassword[0] = 0;
  CApp::readConfig("ko.cfg", false);
  EXPECT_STREQ(g_Config.acctPassword, "");
  (void)before;
}

TEST(StoredPassword, ScrambleShiftsByThirteenAndReadsBack) {
  char text[128];
  int n = 0;
  for (int c = 32; c <= 126; ++c) text[n++] = char(c);
  text[n] = 0;
  std::string original = text;
  ScrambleStoredText(text);
  for (int i = 0; i < n; ++i) {
    // c + 13, wrapped by 95 only above 127: "r" (114) is stored as 127.
    int c = (unsigned char)original[i] + 13;
    EXPECT_EQ((unsigned char)text[i], c > 127 ? c - 95 : c) << i;
  }
  UnscrambleStoredText(text);
  EXPECT_EQ(std::string(text), original);
  char word[] = "abc";
  ScrambleStoredText(word);
  EXPECT_STREQ(word, "nop");
}

// Passwords typed with Latin-1 letters read back as typed; the printable
// characters keep their stored forms.
TEST(StoredPassword, EveryPrintableAndLatin1ByteReadsBack) {
  std::string original;
  // 127 is left out because it is already the stored form of "r" (114 + 13).
  for (int c = 32; c <= 255; ++c)
    if (c != 127) original.push_back(char(c));
  std::string text = original;
  ScrambleStoredText(text.data());
  for (size_t i = 0; i < original.size(); ++i) {
    // A line end in the stored form would split the directive over two lines of the file.
    EXPECT_NE(text[i], '\r') << i;
    EXPECT_NE(text[i], '\n') << i;
  }
  UnscrambleStoredText(text.data());
  EXPECT_EQ(text, original);
  char latin[] = "p\xE4ss\xFF";
  ScrambleStoredText(latin);
  // "p" (112) becomes 125 and "s" (115) becomes 128 - 95 = 33, while the bytes above 127 stay as
  // they are.
  EXPECT_STREQ(latin, "}\xE4!!\xFF");
}

TEST_F(ConfigSave, CharacterPathNamesStayInsideDesktop) {
  struct Case {
    const char *account, *shard, *character, *path;
  } cases[] = {
      {"acct", "Shard One", "My Char", "Desktop/acct/Shard One/My Char/ko.cfg"},
      {"..", "../../etc", "a/b", "Desktop/_/etc_/a_b_/ko.cfg"},
      {"acct", "C:\\Windows", "Name.", "Desktop/acct/C_Windows_/Name_/ko.cfg"},
      {"", "Shard", "Hero ", "Desktop/_/Shard/Hero_/ko.cfg"},
  };
  // An empty name and ".." both become "_", separators and the drive colon do not survive, and a
  // name that had to be changed ends in an underscore. The inner space of "Shard One" is kept.
  for (const Case& c : cases) {
    chooseCharacter(c.account, c.shard, c.character);
    EXPECT_EQ(CharacterFileName("ko.cfg"), c.path) << c.account << "|" << c.shard << "|" << c.character;
  }
  // Long names are bounded.
  std::string longName(200, 'x');
  std::string safe = SafeFolderName(longName.c_str());
  EXPECT_LE(safe.size(), 30u);
  // No shard chosen: no character file; server-kept files share one folder.
  g_App.shardName[0] = 0;
  EXPECT_EQ(CharacterFileName("ko.cfg"), "");
  chooseCharacter("acct", "Shard", "Hero");
  ServerConfigFiles::SetEnabled(true);
  EXPECT_EQ(CharacterFileName("ko.cfg"), "Desktop/common/ko.cfg");
}
