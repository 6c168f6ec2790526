// What the player is told when the rules refuse a Commit: the first broken
// rule (the object's before the floor's), then the refusal, in hue 946 and
// font 1; nothing goes to the server.
#include <string>
#include <vector>

#include "HouseFixture.h"
#include "comm/CommServices.h"
#include "comm/Speech.h"
#include "comm/TextManager.h"
#include "data/FontManager.h"
#include "support/GumpHarness.h"
#include "tools/datakit/FontWriter.h"
#include "windows/BarkGump.h"

namespace housetest {
namespace {

// Runs RequestCommit against a house that breaks the rules and reads the outcome from two places:
// the TextManager's journal for what was said, and net.sent for what went out. SetUp writes the
// fonts before FontManager starts, and sets the speech slot last, once the TextManager it points
// to is up.
class HouseMessages : public HouseTest {
 protected:
  void SetUp() override {
    HouseTest::SetUp();
    ASSERT_TRUE(datakit::WriteFonts(folder.path(), 1, true));
    FontManager::startup();
    desk.Begin();
    TextManager::startup();
    SpeechOutServicesSlot::Set(&TextManagerSpeechOut());
  }
  void TearDown() override {
    // The slot is cleared first, so nothing can speak through a TextManager that is shut down
    // below.
    SpeechOutServicesSlot::Set(nullptr);
    ReleaseWorld();
    desk.End();
    CBarkGump::systemHead = nullptr;
    TextManager::shutdown();
    FontManager::shutdown();
    HouseTest::TearDown();
  }

  // The journal's lines with their hues.
  static std::vector<std::pair<std::string, uint32_t>> Journal() {
    std::vector<std::pair<std::string, uint32_t>> out;
    // Runs from the oldest entry, so lines compare in the order told; the text is copied and
    // outlives the entries.
    for (JournalEntry* e = TextManager::Oldest(); e; e = e->next) out.emplace_back(e->text, e->hue);
    return out;
  }

  gumptest::GumpHarness desk;
};

TEST_F(HouseMessages, CommitNamesTheFirstBrokenRule) {
  BeginInside();
  HouseDesignManager& m = *g_HouseDesign;
  using Lines = std::vector<std::pair<std::string, uint32_t>>;
  // A height of 27 is floor index 1, so with nothing on index 0 these pieces hang in the air.
  // "both" adds the floor first, which shows that the message does not follow the order of adding.
  struct Case {
    const char* name;
    std::vector<MultiDesignComponent> pieces;   // offsets from the house
    Lines told;
  } cases[] = {
      {"a wall that nothing holds", {{uint16_t(datakit::kKitWallPiece + 4), 0, 1, 1, 27}},
       {{"Illegal Object!", 946}, {"House not legal, not committing!", 946}}},
      {"a floor that nothing holds", {{datakit::kKitFloorPiece, 0, 1, 1, 27}},
       {{"Illegal Floor!", 946}, {"House not legal, not committing!", 946}}},
      // Both in one cell: the object is named.
      {"both", {{datakit::kKitFloorPiece, 0, 2, 2, 27}, {uint16_t(datakit::kKitWallPiece + 4), 0, 2, 2, 27}},
       {{"Illegal Object!", 946}, {"House not legal, not committing!", 946}}},
      {"nothing wrong", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextManager::shutdown();
    TextManager::startup();
    for (const MultiDesignComponent& p : c.pieces) m.AddComponent(kHouse, p);
    // Drops whatever entering design mode and adding pieces sent, leaving only the commit's own
    // packets.
    net.sent.clear();
    m.RequestCommit();
    EXPECT_EQ(Journal(), c.told);
    EXPECT_EQ(SubCommands(), c.told.empty() ? std::vector<int>{4} : std::vector<int>{});
    // The last case adds nothing and must pass, so no earlier piece may remain.
    for (const MultiDesignComponent& p : c.pieces) m.RemoveComponent(kHouse, p);
  }
}

TEST_F(HouseMessages, CommitWithoutAGridIsRefused) {
  MakePlayer(kPlayer, kX, kY, kZ);
  // No house was made with this serial, so only the refusal is told, with no broken rule before
  // it.
  g_HouseDesign->HandleDesignAction(0x4DEAD, 4, 0, 0, 0, 0);
  g_HouseDesign->RequestCommit();
  EXPECT_EQ(Journal(), (std::vector<std::pair<std::string, uint32_t>>{{"House not legal, not committing!", 946}}));
  EXPECT_TRUE(net.sent.empty());
}

}  // namespace
}  // namespace housetest
