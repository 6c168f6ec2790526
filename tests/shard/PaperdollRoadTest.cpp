// The character's windows in the program a user runs, against the loopback
// shard, by injected input only: a double click on the player opens the own
// paperdoll (the shard dresses the player first); its skills button brings
// the skills window with the shard's list; a group is opened, a lock is
// changed and the group renamed in place; the profile scroll opens the
// player's profile, which is edited and closed (its new body goes to the
// shard); "party" said brings the companion's invitation, "/accept" joins,
// and the party scroll opens the manifest with both members; a double click
// on the companion opens her paperdoll. Pictures of the screens stay beside
// the test program (pictures/paperdoll-*.bmp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/Presentation.h"
#include "comm/TextManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/ToggleControl.h"
#include "render/WorldPick.h"
#include "tools/shard/ShardPaperdoll.h"
#include "windows/PaperdollGump.h"
#include "windows/PartyGump.h"
#include "windows/PartyInfo.h"
#include "windows/ProfileGump.h"
#include "windows/EditGroupGump.h"
#include "windows/SkillGroups.h"
#include "windows/SkillGump.h"
#include "windows/SkillValues.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

// A table of steps plays a whole session, each step pairing an action that injects input with a
// condition that shows its effect. The callback given to DriveFrames runs on the client's frames
// inside WinMain, acting for the current step, polling its condition, keeping a picture and moving
// on. Steps pass windows, group indices and a few captured locals to their successors, so their
// order matters. Once WinMain returns, the packets the shard received are compared with what the
// steps should have sent.
constexpr int kFrameLimit = 30000;
// Frames that must pass before a step acts: the counter has to exceed this, so the action comes on
// the 11th frame of the step.
constexpr int kSettle = 10;

// Whether the journal holds the shard's system text ("[System]: " and the
// text).
bool Told(const std::string& text) {
  // The walk goes from the newest entry back. Unicode entries are passed over, and the whole line
  // has to match, prefix included.
  for (const JournalEntry* e = TextManager::Newest(); e; e = e->previous)
    if (!e->unicode && e->text == "[System]: " + text) return true;
  return false;
}

// The first party window in the manager's list, or null while none is open.
PartyGump* Manifest() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsPartyGump()) return static_cast<PartyGump*>(g);
  return nullptr;
}

// The pointer rests on the manifest's button of a command.
bool RestOnManifestButton(int32_t command) {
  PartyGump* m = Manifest();
  // Without a manifest the loop has nothing to walk and the answer is false, which makes the step
  // runner try again on the next frame.
  for (CGump* c = m ? m->firstChild : nullptr; c; c = c->next)
    if (auto* b = dynamic_cast<CButtonGump*>(c); b && b->commandValue == command) {
      const ScreenRect r = b->ScreenRectangle();
      MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      return true;
    }
  return false;
}

// A tooltip with the text is drawn.
bool TipShown(const std::u16string& text) { return CGumpManager::tooltipGump && CGumpManager::tooltipText == text; }

// Press and release fall on the same point within one call, so no frame passes between them and
// nothing is dragged.
void Click(int32_t x, int32_t y, plat::MouseButton button = plat::MouseButton::Left) {
  Button(plat::EventType::MouseDown, x, y, button);
  Button(plat::EventType::MouseUp, x, y, button);
}

void DoubleClickAt(int32_t x, int32_t y) {
  Click(x, y);
  Click(x, y);
}

// Scans the game window from its top left, every second pixel, and takes the first point where the
// pick answers this very object; points where something else is picked are passed over. The pick
// works in view coordinates, so the view offset is added to get the point to click. On false, x
// and y keep their old values.
bool WorldPointOf(CDynamicObj* object, int32_t* x, int32_t* y) {
  for (int32_t gy = 0; gy < GetGameWindowHeight(); gy += 2)
    for (int32_t gx = 0; gx < GetGameWindowWidth(); gx += 2)
      if (PickDrawItemAtScreenPoint(gx, gy, true) == object) {
        *x = gx + g_Screen.viewOffsetX;
        *y = gy + g_Screen.viewOffsetY;
        return true;
      }
  return false;
}

// Copies of the received packets whose first byte is the id, in the order the shard lists them.
std::vector<Packet> ReceivedOf(const shard::Shard& s, uint8_t id) {
  std::vector<Packet> out;
  for (const shard::ReceivedPacket& r : s.Received())
    if (r.bytes[0] == id) out.push_back(Packet(r.bytes.begin(), r.bytes.end()));
  return out;
}

// Reads four bytes, highest first: 00 00 10 02 gives 0x00001002. The caller must know that the
// packet holds at least at + 4 bytes.
uint32_t U32At(const Packet& p, size_t at) {
  return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
}

// Looked up anew on each call, so it stays null until the object is known to the client, and no
// pointer is kept between frames.
CMobile* Companion() {
  CDynamicObj* o = CObjectManager::FindObjectBySerial(0x00001002);
  return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

// When act answers false, nothing was done yet and it is called again on the next frame; once it
// answers true, it is not called again and done is polled instead. The name also goes into the
// picture's file name and the failure message.
struct Step {
  const char* name;
  std::function<bool()> act;
  std::function<bool()> done;
};

class PaperdollRoad : public RoadFixture {};

// Null also serves as the sign that the editor has closed after the new name was entered.
CEditGroupGump* GroupEditor() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* e = dynamic_cast<CEditGroupGump*>(g)) return e;
  return nullptr;
}

TEST_F(PaperdollRoad, PaperdollSkillsProfileAndPartyByInjectedInput) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "paperdoll-");
  // Its windows open under where the menu bar would stand.
  player.HideMenubar();
  // The groups are global state. Later steps rely on a fresh store: group 0 is the one renamed
  // first, and a single added group brings the count to 2 and gets index 1.
  g_SkillGroups = SkillGroupStore{};
  int32_t px = 0, py = 0;
  uint8_t lockBefore = 0;
  // Stays -1 until a lock was clicked. The step's condition and the packet check after the run
  // both read it.
  int32_t lockedSkill = -1;
  auto doll = [] { return FindPaperdoll(WorldLists::player); };
  auto skills = [] { return OwnSkillGump(); };
  std::vector<Step> steps = {
      {"open the own paperdoll",
       [&] {
         // False until the player can be picked on the screen, so the step simply waits for the
         // world to be drawn.
         if (!WorldPointOf(WorldLists::player, &px, &py)) return false;
         DoubleClickAt(px, py);
         return true;
       },
       [&] { return doll() && WorldLists::player->layers[5] != nullptr; }},
      {"open the skills window",
       [&] {
         // No null check is needed: the step before ended only when this window was found.
         CPaperdollGump* d = doll();
         Click(d->x + 185 + 20, d->y + 151 + 8);
         return true;
       },
       [&] { return skills() != nullptr && g_SkillValues.value[0] != 0; }},
      {"open the first group",
       [&] {
         CSkillGump* s = skills();
         Click(s->x + CSkillGump::kListLeft + 6, s->y + CSkillGump::kListTop + 8);
         return true;
       },
       [&] { return skills()->expanded[0] && skills()->ShownRows().size() > 1; }},
      {"change a lock",
       [&] {
         CSkillGump* s = skills();
         const CSkillGump::Row& row = s->ShownRows()[1];
         lockedSkill = row.skill;
         // The old lock is kept before the click, since the condition only asks that the value
         // differs from it, whichever state comes next.
         lockBefore = g_SkillValues.lock[row.skill];
         Click(s->x + CSkillGump::kListRight + 24 + 4, s->y + row.top + 4);
         return true;
       },
       [&] { return lockedSkill >= 0 && g_SkillValues.lock[lockedSkill] != lockBefore; }},
      {"select the group",
       [&] {
         CSkillGump* s = skills();
         Click(s->x + CSkillGump::kListLeft + 30, s->y + CSkillGump::kListTop + 8);
         return true;
       },
       [&] { return skills()->selectedGroup == 0; }},
      {"rename the group",
       [&] {
         CSkillGump* s = skills();
         // The same point as in the step before. The first click selected the group, and a click
         // on the selected group starts the renaming. They stay two steps because a double click
         // on a group's row opens the group editor instead.
         Click(s->x + CSkillGump::kListLeft + 30, s->y + CSkillGump::kListTop + 8);
         return true;
       },
       [&] { return skills()->renaming; }},
      {"type the new name",
       [&] {
         // Clears the old name first, as the condition compares the whole name. Sixteen presses
         // are enough for names of up to 16 characters.
         for (int i = 0; i < 16; ++i) PressKey(plat::kKeyBackspace);
         plat::InjectText(u"Everything");
         PressKey(plat::kKeyEnter);
         return true;
       },
       [&] { return !skills()->renaming && std::string(g_SkillGroups.names[0]) == "Everything"; }},
      {"make a new group",
       [&] {
         CSkillGump* s = skills();
         // Measured up from the window's bottom edge, so the point follows the window's height.
         Click(s->x + 56 + 20, s->y + s->height - 59 + 10);
         return true;
       },
       [&] { return g_SkillGroups.count == 2; }},
      {"open the group editor",
       [&] {
         CSkillGump* s = skills();
         // The header's position depends on the rows shown above it, here those of the opened
         // first group, so it is looked up by group index instead of being a fixed offset.
         for (const CSkillGump::Row& row : s->ShownRows())
           if (row.header && row.group == 1) {
             DoubleClickAt(s->x + CSkillGump::kListLeft + 30, s->y + row.top + 4);
             return true;
           }
         return false;
       },
       [&] { return GroupEditor() != nullptr; }},
      {"rename the group in the editor",
       [&] {
         for (int i = 0; i < 16; ++i) PressKey(plat::kKeyBackspace);
         plat::InjectText(u"Crafts");
         PressKey(plat::kKeyEnter);
         return true;
       },
       [&] { return GroupEditor() == nullptr && std::string(g_SkillGroups.names[1]) == "Crafts"; }},
      // The skills window, opened over the paperdoll's lower left, covers
      // its scrolls: a click on the paperdoll's free parchment above it
      // brings the paperdoll forward, as a player does.
      {"bring the paperdoll forward",
       [&] {
         CPaperdollGump* d = doll();
         Click(d->x + 60, d->y + 30);
         return true;
       },
       [&] {
         CPaperdollGump* d = doll();
         // Tests the very point the next step double clicks. The gump found there may be a child
         // control, hence the comparison of its top level window with the paperdoll.
         CGump* at = CGumpManager::GetGumpAt(d->x + CPaperdollGump::kProfileScrollX + 6,
                                             d->y + CPaperdollGump::kScrollY + 8, nullptr, false);
         return at != nullptr && at->TopLevel() == d;
       }},
      {"open the profile",
       [&] {
         CPaperdollGump* d = doll();
         DoubleClickAt(d->x + CPaperdollGump::kProfileScrollX + 6, d->y + CPaperdollGump::kScrollY + 8);
         return true;
       },
       [&] { return FindProfileGump(WorldLists::player->serial()) != nullptr; }},
      {"edit the profile",
       [&] {
         CProfileGump* p = FindProfileGump(WorldLists::player->serial());
         Click(p->x + 120, p->y + 150);
         return true;
       },
       [&] {
         CProfileGump* p = FindProfileGump(WorldLists::player->serial());
         return p && p->editing;
       }},
      {"type into the profile",
       [&] {
         // The leading space parts the words from the text already there. The condition searches
         // without it, so it holds wherever the text went in.
         plat::InjectText(u" Now in a party.");
         return true;
       },
       [&] {
         CProfileGump* p = FindProfileGump(WorldLists::player->serial());
         return p && p->body.find(u"Now in a party.") != std::u16string::npos;
       }},
      {"close the profile",
       [&] {
         CProfileGump* p = FindProfileGump(WorldLists::player->serial());
         // The condition waits until the shard holds two profile packets, the request and the
         // update, so that the count checked at the end does not depend on timing.
         Click(p->x + 120, p->y + 150, plat::MouseButton::Right);
         return true;
       },
       [&] { return FindProfileGump(WorldLists::player->serial()) == nullptr && ReceivedOf(*shard_, 0xB8).size() >= 2; }},
      {"ask for a party",
       [&] {
         plat::InjectText(u"party");
         PressKey(plat::kKeyEnter);
         return true;
       },
       // The player is told how to answer.
       [&] { return g_PartyInfo.invitationPending && Told(shard::kDemoPartyInvitation); }},
      {"accept the invitation",
       [&] {
         // The step before waited for the pending invitation, so there is one to accept when this
         // is entered.
         plat::InjectText(u"/accept");
         PressKey(plat::kKeyEnter);
         return true;
       },
       [&] { return g_PartyInfo.Count() == 2 && Told(shard::kDemoPartyJoined); }},
      {"open the party manifest",
       [&] {
         CPaperdollGump* d = doll();
         DoubleClickAt(d->x + CPaperdollGump::kPartyScrollX + 8, d->y + CPaperdollGump::kScrollY + 8);
         return true;
       },
       [&] {
         for (CGump* g = CGumpManager::head; g; g = g->next)
           if (g->IsPartyGump()) return true;
         return false;
       }},
      // Its buttons draw the messenger's arts; the pointer resting on each
      // is told what it does here, not the messenger's word.
      {"rest on the first tell button", [&] { return RestOnManifestButton(PartyGump::kTell); },
       [] { return TipShown(u"Tell this member"); }},
      {"rest on the party message button", [&] { return RestOnManifestButton(PartyGump::kMessage); },
       [] { return TipShown(u"Send the party a message"); }},
      {"rest on the loot box",
       [&] {
         PartyGump* m = Manifest();
         if (!m || !m->lootToggle) return false;
         const ScreenRect r = m->lootToggle->ScreenRectangle();
         // The pointer only moves and nothing is pressed, so the tooltip appears while the loot
         // setting stays as it is.
         MovePointer(r.left + 8, (r.top + r.bottom) / 2);
         return true;
       },
       [] { return TipShown(u"Let the party loot your corpse"); }},
      {"close the manifest",
       [&] {
         for (CGump* g = CGumpManager::head; g; g = g->next)
           if (g->IsPartyGump()) {
             Click(g->x + 20, g->y + 20, plat::MouseButton::Right);
             return true;
           }
         return false;
       },
       [&] {
         for (CGump* g = CGumpManager::head; g; g = g->next)
           if (g->IsPartyGump()) return false;
         return true;
       }},
      {"close the skills window",
       [&] {
         CSkillGump* s = skills();
         Click(s->x + 60, s->y + 30, plat::MouseButton::Right);
         return true;
       },
       [&] { return skills() == nullptr; }},
      {"close the own paperdoll",
       [&] {
         CPaperdollGump* d = doll();
         Click(d->x + 190, d->y + 10, plat::MouseButton::Right);
         return true;
       },
       [&] { return doll() == nullptr; }},
      {"open the companions paperdoll",
       [&] {
         // The manifest, the skills window and the own paperdoll are closed by now, so none of
         // them can take the double click meant for her.
         if (!Companion() || !WorldPointOf(Companion(), &px, &py)) return false;
         DoubleClickAt(px, py);
         return true;
       },
       [&] { return Companion() && FindPaperdoll(Companion()) != nullptr; }},
  };

  // The runner's state: the current step, whether it has acted, the frames spent waiting for its
  // condition and before its action, and the frames left until its picture.
  size_t at = 0;
  bool acted = false;
  int waited = 0, settled = 0, pictureIn = 0;
  std::vector<std::string> reached;
  // The callback holds references to this function's locals, so WinMain has to run to its end
  // before the function returns.
  test::DriveFrames([&] {
    // Each frame lasts at least a millisecond, so the limit of 30000 frames leaves the run at
    // least 30 seconds, and 2000 waiting frames at least two.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player.Frame();
    bool finished = at >= steps.size();
    // Steps begin only in the world, after the player object has spent its own look frames there;
    // until then just the frame limit applies.
    if (screen == RoadScreen::World && player.framesOnScreen() > RoadPlayer::kLookFrames && !finished) {
      Step& s = steps[at];
      if (!acted) {
        // A refused action leaves acted false and is repeated every frame. Those frames do not
        // count as waiting, so only the frame limit ends a step that can never act.
        if (++settled > kSettle) acted = s.act();
      } else if (pictureIn > 0) {
        // The picture once the windows drew what the step made.
        if (--pictureIn > 0) return;
        std::string name = s.name;
        std::replace(name.begin(), name.end(), ' ', '-');
        char number[8];
        // Step numbers start at 05: the first step's picture is
        // paperdoll-05-open-the-own-paperdoll.
        snprintf(number, sizeof number, "%02zu", at + 5);
        KeepShownFrame(std::string("paperdoll-") + number + "-" + name);
        ++at;
        acted = false;
        settled = waited = 0;
      } else if (s.done()) {
        // Noted before the picture is taken, so the size of this list is the number of steps whose
        // condition held.
        reached.push_back(s.name);
        // Counted down on the following frames: 2 and 1 return early, and the third frame reaches
        // 0 and keeps the picture.
        pictureIn = 3;
      } else if (++waited > 2000) {
        // Giving up leaves the step out of the reached list, which is how the check after the run
        // names it.
        finished = true;
      }
    }
    // Success, a step given up and the frame limit all end the same way, by a close event that
    // lets WinMain return; the checks below tell them apart.
    if (finished || player.frames() > kFrameLimit) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  // The name is read only when the sizes differ, and then the index is that of the first step not
  // reached, so it stays within the table.
  ASSERT_EQ(reached.size(), steps.size()) << "stopped before: " << steps[reached.size()].name;

  // What the client asked, in order of kind: the player's paperdoll (with
  // the paperdoll bit or plain), the skills, a lock change, the profile and
  // its update, the acceptance.
  const std::vector<Packet> skillsRequests = ReceivedOf(*shard_, 0x34);
  ASSERT_FALSE(skillsRequests.empty());
  // One request with 5 in this byte is enough; others of the same id may carry another value.
  EXPECT_TRUE(std::any_of(skillsRequests.begin(), skillsRequests.end(), [](const Packet& p) { return p[5] == 5; }));
  const std::vector<Packet> locks = ReceivedOf(*shard_, 0x3A);
  // One click on a lock makes exactly one packet. Bytes 3 and 4 hold the skill, high byte first,
  // and byte 5 the new state, which must agree with what the client shows.
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ((locks[0][3] << 8 | locks[0][4]), lockedSkill);
  EXPECT_EQ(locks[0][5], g_SkillValues.lock[lockedSkill]);
  const std::vector<Packet> profiles = ReceivedOf(*shard_, 0xB8);
  ASSERT_EQ(profiles.size(), 2u);
  // Byte 3 tells the two apart: 0 in the request made on opening, 1 in the update sent on closing.
  EXPECT_EQ(profiles[0][3], 0);
  EXPECT_EQ(profiles[1][3], 1);
  // The player may be gone once the program has ended, so the serial is compared with his only
  // while he is there.
  EXPECT_EQ(U32At(profiles[1], 4), WorldLists::player ? WorldLists::player->serial() : U32At(profiles[1], 4));
  const std::vector<Packet> infos = ReceivedOf(*shard_, 0xBF);
  EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const Packet& p) {
    // The length is tested first, since the serial takes bytes 6 to 9. The acceptance must name
    // the companion, who sent the invitation.
    return p.size() >= 10 && p[4] == 6 && p[5] == 8 && U32At(p, 6) == 0x00001002;
  }));
}

}  // namespace
