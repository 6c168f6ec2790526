// Every directive's name, id and start value as the configuration file
// format fixes them, written out by hand so that a slip in the table cannot
// hide behind a test that reads the table itself.
#include <climits>

#include "app/KOCfg.h"
#include "support/TestSupport.h"

namespace {

// Marks a row without a default of its own. Neither 0 nor -1 could serve, since both occur as real
// values: AssumePlayAsGhost resets to 0 and LastTip starts at -1.
constexpr int32_t kNoDefault = INT32_MIN;

// One directive as written out by hand. hasStart and byDefault switch their checks on separately,
// so a row can use one, both or neither: AssumePlayAsGhost starts at 1 and resets to 0,
// PartyMessageColor gives only its reset value of 144, and PlayerName is checked for name and id
// alone.
struct Expected {
  const char* name;
  int32_t id;
  // When this is false the start value is not compared, and the 0 written beside it says nothing
  // about the directive.
  bool hasStart;      // a number the program starts with
  int32_t start;
  int32_t byDefault;  // what resetting to the defaults restores, where it differs or only exists there
};

// The rows run in id order with one gap: 23 follows 21, so ids 0 to 150 make 150 rows. The test
// finds rows by name and does not depend on the order, but it does compare the number of rows, so
// a directive added to the program's table needs a row here as well.
const Expected kExpected[] = {
    {"CdRomDataPath", 0, false, 0, kNoDefault},
    {"CacheSize", 1, true, 0, kNoDefault},
    {"HdUsage", 2, true, 1, kNoDefault},
    {"PlayerName", 3, false, 0, kNoDefault},
    {"Password", 4, false, 0, kNoDefault},
    {"Sound", 5, true, 1, kNoDefault},
    {"SoundVol", 6, true, 255, kNoDefault},
    {"Music", 7, true, 1, kNoDefault},
    {"MusicVol", 8, true, 255, kNoDefault},
    {"ObscenityFilter", 9, true, 1, kNoDefault},
    {"ObsceneWord", 10, false, 0, kNoDefault},
    {"FilterPassword", 11, false, 0, kNoDefault},
    {"PageFlip", 12, true, 1, kNoDefault},
    {"GDIFullScreen", 13, false, 0, kNoDefault},
    {"FrameCounter", 14, true, 0, kNoDefault},
    {"SavePassword", 15, false, 0, kNoDefault},
    {"FullScreen", 16, true, 0, kNoDefault},
    {"FullScreenRes", 17, false, 0, kNoDefault},
    {"GamePlayWindowSize", 18, false, 0, kNoDefault},
    {"UserLanguageCodeString", 19, false, 0, kNoDefault},
    {"EditServer", 20, false, 0, kNoDefault},
    {"UserCentral", 21, false, 0, kNoDefault},
    {"ShowIntroAnim", 23, true, 0, kNoDefault},
    {"use565", 24, true, 0, kNoDefault},
    {"EnableMessenger", 25, true, 1, kNoDefault},
    {"KOMessengerPing", 26, true, 1, kNoDefault},
    {"autoLogIn", 27, true, 0, kNoDefault},
    {"OrderCacheOnStartup", 28, true, 0, kNoDefault},
    {"OrderCache", 29, false, 0, kNoDefault},
    {"RememberAcctPW", 30, true, 0, kNoDefault},
    {"GlobalQueue", 31, true, 0, kNoDefault},
    {"LoginServerFile", 32, false, 0, kNoDefault},
    {"LoginServer", 33, false, 0, kNoDefault},
    {"BackupLoginServer", 34, false, 0, kNoDefault},
    {"AcctID", 35, false, 0, kNoDefault},
    {"AcctLastName", 36, false, 0, kNoDefault},
    {"AcctPassword", 37, false, 0, kNoDefault},
    {"NextLoginKey", 38, true, 0, kNoDefault},
    {"DefaultChar", 39, true, 0, kNoDefault},
    {"MouseThread", 40, true, 1, kNoDefault},
    {"Mouse", 41, false, 0, kNoDefault},
    {"UseVerData", 42, true, 1, kNoDefault},
    {"SaveJournal", 43, true, 0, kNoDefault},
    {"JournalSaveFile", 44, false, 0, kNoDefault},
    {"JournalSaveUnicode", 45, true, 0, kNoDefault},
    {"NotorietyQuery", 46, true, 1, kNoDefault},
    {"UseCircleTrans", 47, true, 0, kNoDefault},
    {"CircleTransRadius", 48, true, 64, kNoDefault},
    {"CircleTransPos", 49, false, 0, kNoDefault},
    {"FilterPWOn", 50, true, 0, kNoDefault},
    {"Footsteps", 51, true, 1, kNoDefault},
    {"ShowTips", 52, true, 1, kNoDefault},
    {"LastTip", 53, true, -1, kNoDefault},
    {"CurrentVer", 54, true, -1, kNoDefault},
    {"BarkTimeModifier", 55, true, 100, kNoDefault},
    {"ScaleBarkTimes", 56, true, 1, kNoDefault},
    {"CombatHueColor", 57, true, 0, kNoDefault},
    {"FrameSkipping", 58, true, 0, kNoDefault},
    {"AllowPathfind", 59, true, 1, kNoDefault},
    {"HoldTabForCombat", 60, true, 1, kNoDefault},
    {"OffsetGumps", 61, true, 1, kNoDefault},
    {"AutoArrangeMinimized", 62, true, 1, kNoDefault},
    {"UnicodeSpeech", 63, true, 0, kNoDefault},
    {"AltKeyModNum", 64, true, -1, kNoDefault},
    {"Sound8Bit", 65, true, 0, kNoDefault},
    {"ReverseSpeakers", 66, true, 0, kNoDefault},
    {"ChatColorSelfText", 67, true, 32767, kNoDefault},
    {"ChatColorSelfName", 68, true, 15855, kNoDefault},
    {"ChatColorOpsText", 69, true, 31775, kNoDefault},
    {"ChatColorOpsName", 70, true, 15375, kNoDefault},
    {"ChatColorMutedText", 71, true, 31, kNoDefault},
    {"ChatColorMutedName", 72, true, 15, kNoDefault},
    {"ChatColorText", 73, true, 32736, kNoDefault},
    {"ChatColorName", 74, true, 15840, kNoDefault},
    {"ChatColorMenuOption", 75, true, 32736, kNoDefault},
    {"ChatColorInput", 76, true, 31710, kNoDefault},
    {"ChatColorSystemMessage", 77, true, 992, kNoDefault},
    {"ChatColorConferenceMenuBackground", 78, true, 3171, kNoDefault},
    {"ChatColorCommandMenuBackground", 79, true, 3171, kNoDefault},
    {"ChatColorUserListBackground", 80, true, 0, kNoDefault},
    {"ChatColorTextBackground", 81, true, 0, kNoDefault},
    {"ChatColorInputBackground", 82, true, 0, kNoDefault},
    {"ChatColorDialogBackground", 83, true, 0, kNoDefault},
    {"ChatFontNumber", 84, true, 2, kNoDefault},
    {"ChatSpaceWidth", 85, true, 6, kNoDefault},
    {"ChatAntiAlias", 86, true, 0, kNoDefault},
    {"BarkFontNumber", 87, true, 0, kNoDefault},
    {"ProfileColor1", 88, true, 2144, kNoDefault},
    {"ProfileColor2", 89, true, 2144, kNoDefault},
    {"HighlightColorInnocent", 90, true, 89, kNoDefault},
    {"HighlightColorFriend", 91, true, 63, kNoDefault},
    {"HighlightColorCanAttack", 92, true, 946, kNoDefault},
    {"HighlightColorCriminal", 93, true, 946, kNoDefault},
    {"HighlightColorEnemy", 94, true, 144, kNoDefault},
    {"HighlightColorMurderer", 95, true, 34, kNoDefault},
    {"AssumePlayAsGhost", 96, true, 1, 0},
    {"UseToolTips", 97, true, 1, kNoDefault},
    {"ToolTipFont", 98, true, 1, kNoDefault},
    {"ToolTipPreDelay", 99, true, 1000, kNoDefault},
    {"ToolTipTextColor", 100, true, 32767, kNoDefault},
    {"PopupHelpEnabled", 101, true, 1, kNoDefault},
    {"PopupHelpPreDelay", 102, true, 1000, kNoDefault},
    {"PopupHelpTextColor", 103, true, 32767, kNoDefault},
    {"PopupHelpTextFont", 104, true, 1, kNoDefault},
    {"PopupHelpSticky", 105, true, 0, kNoDefault},
    {"PopupHelpPersistant", 106, true, 1, kNoDefault},
    {"PartyMessageColor", 107, false, 0, 144},
    {"CensorFlesh", 108, true, 0, kNoDefault},
    {"CensorBlood", 109, true, 0, kNoDefault},
    {"CensoredBloodColor", 110, true, 992, kNoDefault},
    {"TranslationServer", 111, true, 1, 0},
    {"TranslationServerIPAddress", 112, false, 0, kNoDefault},
    {"TranslationServerTranslatorName", 113, false, 0, kNoDefault},
    {"TranslationServerSystranNFWMarker", 114, false, 0, kNoDefault},
    {"TranslationServerSystranTopicalGlossaries", 115, false, 0, kNoDefault},
    {"TranslationServerSystranDocumentType", 116, false, 0, kNoDefault},
    {"TranslationServerAutomatic", 117, true, 1, kNoDefault},
    {"SpamLimit", 118, true, 30, kNoDefault},
    {"AllowWindowResize", 119, true, 1, kNoDefault},
    {"FileManagerAddSearchPath", 120, false, 0, kNoDefault},
    {"GMHelpQueueLinesPerRequest", 121, false, 0, kNoDefault},
    {"GMHelpQueueMaxCharactersPerLine", 122, false, 0, kNoDefault},
    {"ColoredLighting", 123, true, 1, kNoDefault},
    {"ShadedFonts", 124, true, 0, kNoDefault},
    {"ClientFirstLaunch", 125, true, 1, kNoDefault},
    {"SkillReportDiff", 126, true, 10, kNoDefault},
    {"ShowIncomingNames", 127, true, 1, kNoDefault},
    {"StatReport", 128, true, 1, kNoDefault},
    {"LastServerID", 129, true, 0, kNoDefault},
    {"DarkNights", 130, true, 0, kNoDefault},
    {"AlwaysRun", 131, true, 0, kNoDefault},
    {"NewbieDesktop", 132, true, 0, kNoDefault},
    {"SaveDesktop", 133, false, 0, kNoDefault},
    {"CancelGumpOpen", 134, false, 0, kNoDefault},
    {"FilterWeather", 135, true, 0, kNoDefault},
    {"Season", 136, false, 0, kNoDefault},
    {"NumPassTries", 137, false, 0, kNoDefault},
    {"TreeCanopies", 138, true, 0, kNoDefault},
    {"Desolation", 139, true, 1, kNoDefault},
    {"CombatMusic", 140, true, 1, kNoDefault},
    {"ClientLogin", 141, true, 0, kNoDefault},
    {"ColorOutOfRange", 142, true, 1, kNoDefault},
    {"RuntimeDebugMsg", 143, true, 0, kNoDefault},
    {"ShiftForContext", 144, true, 0, kNoDefault},
    {"QuestionFlags", 145, true, 0, kNoDefault},
    {"DisableMenubar", 146, true, 0, kNoDefault},
    {"ItemPropsMode", 147, false, 0, kNoDefault},
    {"ItemPropsIcon", 148, true, 1, kNoDefault},
    {"HouseCacheSize", 149, true, 300, kNoDefault},
    {"CollectMetrics", 150, true, 1, kNoDefault},
};

}  // namespace

// Looks up each expected row by name and compares what it finds. Because the expected ids all
// differ and each must match the id of the row found, no two expectations can be met by the same
// row; together with the equal counts this means that a directive missing from either side is
// noticed.
TEST(ConfigTableFixed, NamesIdsStartValuesAndDefaults) {
  // The start values are compared with the live g_Config, which other tests change, so the reset
  // has to come before the loop.
  ResetConfigForTests();
  // Without this check a directive present only in the program's table would go unnoticed, since
  // the loop walks the expected rows alone.
  EXPECT_EQ(std::size(kExpected), size_t(kConfigDirectiveCount));
  for (const Expected& e : kExpected) {
    const ConfigDirectiveRow* row = FindConfigDirective(e.name);
    // Stops the test at a missing name, because the lines below read through the pointer.
    ASSERT_NE(row, nullptr) << e.name;
    // The lookup ignores case, so finding a row does not prove its spelling. This comparison does,
    // for names such as use565 and autoLogIn.
    EXPECT_STREQ(row->name, e.name);
    EXPECT_EQ(row->id, e.id) << e.name;
    if (e.hasStart) {
      // The field is a pointer to a member of g_Config, and applying a null one is undefined, so
      // the test must stop here instead of going on.
      ASSERT_NE(row->field, nullptr) << e.name;
      // Reads the variable itself and not the row's start column, which shows that the reset
      // really carried the value into g_Config.
      EXPECT_EQ(g_Config.*(row->field), e.start) << e.name;
    }
    if (e.byDefault != kNoDefault) {
      // Resetting to the defaults reaches only rows with a typed option, so a default on a row
      // whose option is None would have no effect.
      EXPECT_NE(row->option, CfgOption::None) << e.name;
      EXPECT_EQ(row->defaultValue, e.byDefault) << e.name;
    } else if (row->option != CfgOption::None && e.hasStart) {
      // A typed option without a default of its own must reset to the value it starts with:
      // SoundVol starts at 255 and has to come back to 255. Rows whose option is None, or that
      // have no start value here, are not compared.
      EXPECT_EQ(row->defaultValue, e.start) << e.name;
    }
  }
  // Text directives have no number for the loop to compare, so the texts that are set at the start
  // are checked by hand.
  EXPECT_STREQ(g_Config.playerName, "KO Player");
  EXPECT_STREQ(g_Config.fullScreenRes, "640x480");
  EXPECT_STREQ(g_Config.gamePlayWindowSize, "640x480");
  EXPECT_STREQ(g_Config.itemPropsMode, "Follow Mouse");

  ResetConfigDirectivesToDefaults();
  // The loop has just found 1 in this variable and in translationServer, so the zeros show that
  // the reset to defaults changed them and that it differs from a return to the start values.
  EXPECT_EQ(g_Config.assumePlayAsGhost, 0);
  EXPECT_EQ(g_Config.translationServer, 0);
  EXPECT_EQ(g_Config.partyMessageColor, 144);
  // g_Config is shared by the tests of the program. Without this, a later test could find the
  // defaults, such as 0 for assumePlayAsGhost, in place of the start values.
  ResetConfigForTests();
}
