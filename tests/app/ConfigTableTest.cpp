#include <set>
#include <string>

#include "app/KOCfg.h"
#include "support/TestSupport.h"

TEST(ConfigTable, HoldsEveryDirectiveOnceInIdOrder) {
  int rows = 0;
  std::set<std::string> names;
  int32_t lastId = -1;
  for (const ConfigDirectiveRow* r = kConfigDirectives; r->name; ++r, ++rows) {
    // Starting from -1 lets id 0 pass, and a strict increase also rules out a repeated id.
    EXPECT_GT(r->id, lastId) << r->name;
    lastId = r->id;
    std::string lower;
    // Names are compared in lower case because the lookup ignores case: of two names differing
    // only in case, one could never be found. The cast keeps a negative char away from tolower,
    // where it is undefined.
    for (const char* p = r->name; *p; ++p) lower.push_back(char(tolower((unsigned char)*p)));
    EXPECT_TRUE(names.insert(lower).second) << r->name;
    EXPECT_EQ(FindConfigDirective(r->name), r);
    EXPECT_EQ(FindConfigDirective(r->id), r);
    // Flags, numbers and colours point at their variable; texts do not.
    bool numeric = r->form == CfgForm::Flag || r->form == CfgForm::FlagWide || r->form == CfgForm::FlagTrue ||
                   r->form == CfgForm::Number || r->form == CfgForm::NumberInRange ||
                   r->form == CfgForm::Byte || r->form == CfgForm::Color || r->form == CfgForm::Highlight;
    if (numeric) {
      EXPECT_NE(r->field, nullptr) << r->name;
    }
    if (r->option != CfgOption::None) {
      EXPECT_NE(r->field, nullptr) << r->name;
    }
    EXPECT_LE(r->min, r->max) << r->name;
  }
  EXPECT_EQ(rows, kConfigDirectiveCount);
  // The ids skip 22, and the lookup must answer null there, not a neighbouring row.
  EXPECT_EQ(FindConfigDirective(22), nullptr);
  EXPECT_EQ(FindConfigDirective("NoSuchThing"), nullptr);
  EXPECT_EQ(FindConfigDirective("sOUND")->id, kCfgSound);
  EXPECT_EQ(kConfigDirectives[kConfigDirectiveCount].name, nullptr);
}

TEST(ConfigTable, TypedOptionTablesHaveTheirSizes) {
  int flags = 0, colours = 0, numbers = 0, fonts = 0;
  for (const ConfigDirectiveRow* r = kConfigDirectives; r->name; ++r) {
    // A comparison adds 1 when true and 0 when false.
    flags += r->option == CfgOption::Flag;
    colours += r->option == CfgOption::Color || r->option == CfgOption::Hue;
    numbers += r->option == CfgOption::Number;
    fonts += r->option == CfgOption::Font;
  }
  EXPECT_EQ(flags, 42);
  EXPECT_EQ(colours, 26);
  EXPECT_EQ(numbers, 9);
  EXPECT_EQ(fonts, 4);
}

TEST(ConfigTable, StartValuesAndDefaults) {
  ResetConfigForTests();
  for (const ConfigDirectiveRow* r = kConfigDirectives; r->name; ++r)
    if (r->field) {
      EXPECT_EQ(g_Config.*(r->field), r->start) << r->name;
    }
  EXPECT_STREQ(g_Config.playerName, "KO Player");
  EXPECT_STREQ(g_Config.fullScreenRes, "640x480");
  EXPECT_STREQ(g_Config.gamePlayWindowSize, "640x480");
  EXPECT_STREQ(g_Config.itemPropsMode, "Follow Mouse");
  EXPECT_EQ(g_Config.sound, 1);
  EXPECT_EQ(g_Config.lastTip, -1);
  EXPECT_EQ(g_Config.chatColorSelfName, 15855);
  EXPECT_EQ(g_Config.highlightColorMurderer, 34);
  EXPECT_EQ(g_LoginServers.selected, -1);

  // The typed option entries go back to their defaults; the others stay.
  g_Config.assumePlayAsGhost = 1;
  g_Config.translationServer = 1;
  g_Config.partyMessageColor = 5;
  g_Config.soundVol = 3;
  g_Config.clientLogin = 9;
  ResetConfigDirectivesToDefaults();
  EXPECT_EQ(g_Config.assumePlayAsGhost, 0);
  EXPECT_EQ(g_Config.translationServer, 0);
  EXPECT_EQ(g_Config.partyMessageColor, 144);
  EXPECT_EQ(g_Config.soundVol, 255);
  // ClientLogin has no typed option, so the value set above survives the reset.
  EXPECT_EQ(g_Config.clientLogin, 9);
  ResetConfigForTests();
}

TEST(ConfigAddress, NumericForm) {
  struct Case {
    const char* text;
    bool numeric;
  } cases[] = {
      {"10.0.0.1,2593", true}, {"192.168.100.200,12345", true}, {"1.2.3.4,123", false},
      {"1.2.3.4,123456", false}, {"1.2.3,2593", false}, {"1.2.3.4.5,2593", false},
      {"1234.2.3.4,2593", false}, {"login.example.net,2593", false}, {"1.2.3.4,2593 ", false},
      {"", false}, {"1..3.4,2593", false},
  };
  // The cases ask for four groups of at most three digits, a comma and a port of four or five
  // digits, so ports 123 and 123456 both fail, as does a trailing space.
  for (const Case& c : cases) EXPECT_EQ(IsNumericAddress(c.text), c.numeric) << c.text;
  uint32_t address = 0;
  uint16_t port = 0;
  ParseNumericAddress("10.0.0.1,2593", &address, &port);
  // The first number lands in the highest byte: 10 is 0x0A at the top and 1 is at the bottom.
  EXPECT_EQ(address, 0x0A000001u);
  EXPECT_EQ(port, 2593);
}

TEST(ConfigAddress, HostNamesTakeTheirAddressesInTurn) {
  ResetConfigForTests();
  std::vector<std::string> asked;
  plat::SetHostResolver([&](const std::string& host) {
    asked.push_back(host);
    if (host == "edit.example.net") return std::vector<uint32_t>{0x01020304, 0x05060708};
    return std::vector<uint32_t>{};
  });
  uint8_t a[4];
  uint16_t port = 0;
  ResolveServerName("edit.example.net,2600", a, &port);
  EXPECT_EQ(port, 2600);
  EXPECT_EQ((std::vector<uint8_t>{a[0], a[1], a[2], a[3]}), (std::vector<uint8_t>{1, 2, 3, 4}));
  ResolveServerName("edit.example.net,2600", a, &port);
  // The second request for the same host gets the second address, 5.6.7.8.
  EXPECT_EQ(a[0], 5);
  ResolveServerName("edit.example.net", a, &port);
  EXPECT_EQ(a[0], 1);   // wrapped to the first
  EXPECT_EQ(port, 0);   // no port after a comma
  ResolveServerName("unknown.example.net,2593", a, &port);
  EXPECT_EQ((std::vector<uint8_t>{a[0], a[1], a[2], a[3]}), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(asked.front(), "edit.example.net");
  plat::SetHostResolver(nullptr);
}
