/*
 * Checks war mode requests, targeting and world resets by what they leave behind: packets in
 * net.sent, and calls into other subsystems in log, in the order made. A test sets fields of world
 * and g_App, calls a CApp function, then compares packets byte by byte or call lists as a whole,
 * so an added or reordered call fails it. The last test runs without the fixture, after
 * ResetForTests alone.
 */
#include "app/Facet.h"
#include "tests/app/AppTestSupport.h"

using apptest::AppFixture;

namespace {

class WarMode : public AppFixture {
 protected:
  ClientPacket Bytes(std::initializer_list<int> b) {
    ClientPacket p;
    for (int v : b) p.push_back(uint8_t(v));
    return p;
  }
  ClientPacket TextCommand(uint8_t type, const std::string& text) {
    // Counts the whole packet: id, two length bytes, type, text and terminating zero. For "35"
    // that is 4 + 2 + 1 = 7, sent high byte first.
    size_t length = 4 + text.size() + 1;
    ClientPacket p = {0x12, uint8_t(length >> 8), uint8_t(length), type};
    for (char c : text) p.push_back(uint8_t(c));
    p.push_back(0);
    return p;
  }
};

}  // namespace

TEST_F(WarMode, RequestAndAnswer) {
  // warModeBytes[0] comes back as the third packet byte and warModeBytes[1], set below, as the
  // fourth.
  g_App.warModeBytes[0] = 4;
  CApp::SetWarMode(1);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], Bytes({0x72, 0x01, 0x04, 0x00, 0x00}));
  EXPECT_EQ(g_App.requestedWarMode, 1);
  EXPECT_TRUE(log.has("ClearWorldViewHighlight"));

  // Toggling while at war asks for peace.
  world.war = true;
  g_App.warModeBytes[1] = 0x20;
  // -1 asks for the opposite of the player's current mode, so with world.war set it sends 0.
  CApp::SetWarMode(-1);
  EXPECT_EQ(net.sent.back(), Bytes({0x72, 0x00, 0x04, 0x20, 0x00}));
  EXPECT_EQ(g_App.requestedWarMode, 0);

  // The server's answer with 0 completes the request.
  log.calls.clear();
  CApp::SetWarModeFlag(0);
  EXPECT_EQ(g_App.requestedWarMode, -1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"SetPlayerWarMode 0", "RedrawPlayerStatusBars",
                                                 "SetPaperdollWarButton 2021 2022 2023", "NotifyEvent 0 i 0"}));
  // An answer that differs from the request leaves the request pending.
  g_App.requestedWarMode = 0;
  CApp::SetWarModeFlag(1);
  EXPECT_EQ(g_App.requestedWarMode, 0);
  EXPECT_TRUE(log.has("SetPaperdollWarButton 2024 2025 2026"));
}

TEST_F(WarMode, DeadPlayerLeavesTheDeathScreenFirst) {
  world.dead = true;
  CApp::SetWarMode(0);
  ASSERT_EQ(net.sent.size(), 2u);
  EXPECT_EQ(net.sent[0], Bytes({0x2C, 0x00}));
  EXPECT_EQ(net.sent[1], Bytes({0x72, 0x00, 0x04, 0x00, 0x00}));
}

TEST_F(WarMode, UseAtOnceAndWithTargets) {
  CApp::StartTargeting("useskill", 0, 0);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], (ClientPacket{0x12, 0x00, 0x0D, 0x27, 'u', 's', 'e', 's', 'k', 'i', 'l', 'l', 0x00}));
  EXPECT_FALSE(g_App.targeting);
  EXPECT_TRUE(log.has("SetCursorType 17"));
  EXPECT_TRUE(log.has("ClearPlacedPreviewObjects"));   // no multi preview to reset

  // A nonzero number is sent as decimal text with type 0x2F and the name is dropped. With number
  // 0, as above, the name goes out with type 0x27.
  CApp::StartTargeting("x", 0, 35);
  EXPECT_EQ(net.sent.back(), TextCommand(0x2F, "35"));

  log.calls.clear();
  // The second argument picks the target: 0 sends at once, 1 waits for a location and appends "x y
  // z", 2 waits for an object and appends its serial in decimal.
  CApp::StartTargeting("x", 1, 42);
  EXPECT_TRUE(g_App.targeting);
  EXPECT_TRUE(g_App.useArmed);
  EXPECT_EQ(log.calls, std::vector<std::string>{"SetCursorType 19"});
  TargetInfo spot;
  spot.hasLocation = true;
  spot.x = 100, spot.y = 200, spot.z = -5;
  CApp::RunPendingUse(&spot);
  EXPECT_EQ(net.sent.back(), TextCommand(0x2F, "42 100 200 -5"));
  EXPECT_FALSE(g_App.targeting);
  EXPECT_FALSE(g_App.useArmed);

  CApp::StartTargeting("bandage", 2, 0);
  size_t before = net.sent.size();
  // The rejected target still ends targeting, so the use has to be started again below.
  CApp::RunPendingUse(&spot);   // not a dynamic object: nothing is sent
  EXPECT_EQ(net.sent.size(), before);
  EXPECT_FALSE(g_App.targeting);

  CApp::StartTargeting("bandage", 2, 0);
  TargetInfo mobile;
  mobile.isDynamic = true;
  mobile.serial = 0x40000001;
  CApp::RunPendingUse(&mobile);
  EXPECT_EQ(net.sent.back(), TextCommand(0x27, "bandage 1073741825"));

  CApp::StartTargeting("spot", 1, 0);
  CApp::RunPendingUse(&spot);
  EXPECT_EQ(net.sent.back(), TextCommand(0x27, "spot 100 200 -5"));
  CApp::StartTargeting("m", 2, 9);
  CApp::RunPendingUse(&mobile);
  EXPECT_EQ(net.sent.back(), TextCommand(0x2F, "9 1073741825"));

  // With a preview present, ending the targeting resets it after the cursor goes back to 17.
  world.preview = true;
  log.calls.clear();
  BeginTargeting();
  EndTargeting();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"SetCursorType 19", "SetCursorType 17", "ResetMultiPreview"}));

  CApp::SendCommandText(0x24, "hello");
  EXPECT_EQ(net.sent.back(), TextCommand(0x24, "hello"));
}

TEST_F(WarMode, WorldResets) {
  const std::vector<std::string> steps = {"SetFacet 0", "ClearPendingMoves", "ClearWorld",
                                          "InvalidateBlocks", "ResetWalkState", "ResetUpdateRange"};
  g_CurrentFacetId = 2;
  CApp::ResetWorldForLogin();
  EXPECT_EQ(log.calls, steps);
  EXPECT_EQ(g_CurrentFacetId, 0);
  log.calls.clear();
  // Runs the same steps as the login reset, in the same order, after first stopping the sessions.
  CApp::ResetWorldState();
  std::vector<std::string> withSessions = {"StopAllIGRSessions"};
  withSessions.insert(withSessions.end(), steps.begin(), steps.end());
  EXPECT_EQ(log.calls, withSessions);
}

TEST(AppDefaults, SeamsWithoutSubsystemsDoNothing) {
  CApp::ResetForTests();
  CApp::SetWarMode(-1);
  CApp::SetWarModeFlag(1);
  CApp::StartTargeting("x", 0, 1);
  CApp::ResetWorldState();
  CApp::DrawSpeechInputLine();
  EXPECT_EQ(g_App.requestedWarMode, -1);   // the answer matched the request
  EXPECT_FALSE(g_App.targeting);
  CApp::ResetForTests();
}
