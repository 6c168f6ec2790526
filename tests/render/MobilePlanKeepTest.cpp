// A mobile keeps the plan of frames, places and colours its drawing made
// while it shows the same, across redraws: a later draw replays it. What
// the replay draws must be, pixel for pixel, what a plan made afresh draws,
// and the plan must not be replayed once anything its drawing read changed.
#include <functional>
#include <string>
#include <vector>

#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "data/DataChanges.h"
#include "data/HueManager.h"
#include "render/AnimatingMobiles.h"
#include "render/BigMobComponent.h"
#include "render/DrawManager.h"
#include "render/MobileDrawServices.h"
#include "render/MobileDraw_local.h"
#include "render/SeatedMobiles.h"
#include "tests/render/WorldPictureSupport.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// Answers as the default services do, but is another object.
struct SameAnswers : MobileDrawServices {};
// Puts every serial in the shard's serial set: every figure takes its hue.
struct AllInSet : MobileDrawServices {
  bool InShardSerialSet(uint32_t) override { return true; }
};

// The first worn item that is not the mount.
CDynamicObj* Cloak(CMobile* m) {
  for (int32_t layer = 1; layer < kMountLayer; ++layer)
    if (m->layers[layer]) return m->layers[layer];
  return nullptr;
}

// Every hue group as it stands, to patch them and put them back.
std::vector<HuePatch> HueGroups() {
  std::vector<HuePatch> groups(static_cast<size_t>(kHueGroups));
  for (int32_t g = 0; g < kHueGroups; ++g) {
    groups[size_t(g)].group = g;
    for (int32_t i = 0; i < HuePatch::kHues; ++i)
      groups[size_t(g)].hues[i] = *HueManager::GetHue(uint32_t(g * HuePatch::kHues + i + 1));
  }
  return groups;
}

class MobilePlanKeepTest : public picturetest::PictureSuite<true> {
 protected:
  void TearDown() override {
    g_DrawingBase = savedBase_;
    MobileDrawServicesSlot::Set(nullptr);
  }

  static std::vector<uint16_t> Background() {
    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t((i * 2654435761u >> 9) & 0x7FFF);
    return pixels;
  }

  // The mobile drawn alone over the whole window (or the clip), in a
  // redraw of its own.
  std::vector<uint16_t> Draw(CMobile* m, ScreenRect clip = ScreenRect{0, 0, kWidth, kHeight}) {
    std::vector<uint16_t> pixels = Background();
    g_DrawingBase = pixels.data();
    ++CBigMobComponent::redrawPass;
    m->DrawClip(&clip);
    return pixels;
  }

  uint16_t* savedBase_ = g_DrawingBase;
};

TEST_F(MobilePlanKeepTest, AnUnchangedMobileReplaysItsPlanAndAChangedOneDrawsAfresh) {
  datakit::DrawWorldPicture(datakit::kWorldScenes[4], kWidth, kHeight);
  ASSERT_EQ(g_Screen.gameAreaWidth, kWidth);
  CPlayerMobile* player = WorldLists::player;
  ASSERT_NE(player, nullptr);
  std::vector<CMobile*> people;
  for (uint32_t i = 0; i < 6; ++i) {
    CMobile* m = datakit::NewCloakedPerson(0x3700 + i, 0x40003700 + 2 * i, uint8_t(i + 1), player->x - 3 + int32_t(i),
                                           player->y - 2 + int32_t(i % 2));
    if (i % 2) datakit::Wear(m, 0x40003701 + 2 * i, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
    people.push_back(m);
  }
  datakit::RedrawWorldPicture(kWidth, kHeight);
  SameAnswers sameAnswers;
  AllInSet allInSet;

  // Each row: what changes after a draw that kept the plan, what puts it
  // back, whether the next draw may replay the plan, and what is set before
  // that draw (undone with the change).
  struct Case {
    const char* what;
    std::function<void(CMobile*)> change, undo;
    bool replayed;
    std::function<void(CMobile*)> prepare = nullptr;
  };
  uint16_t savedHue = 0, savedGraphic = 0;
  CDynamicObj* takenOff = nullptr;
  int32_t movedTo = 0;
  std::vector<HuePatch> savedRamps;
  uint16_t savedBodyHue = 0;
  const Case cases[] = {
      {"unchanged", [](CMobile*) {}, [](CMobile*) {}, true},
      {"turned", [](CMobile* m) { m->direction = uint8_t((m->direction + 3) & 7); },
       [](CMobile* m) { m->direction = uint8_t((m->direction + 5) & 7); }, false},
      {"stepped", [](CMobile* m) { m->frameCounter += 1; }, [](CMobile* m) { m->frameCounter -= 1; }, false},
      {"war mode", [](CMobile* m) { m->warMode ^= 1; }, [](CMobile* m) { m->warMode ^= 1; }, false},
      {"running", [](CMobile* m) { m->running ^= 1; }, [](CMobile* m) { m->running ^= 1; }, false},
      {"standing", [](CMobile* m) { m->idle ^= 1; }, [](CMobile* m) { m->idle ^= 1; }, false},
      {"body hued", [](CMobile* m) { m->hue = uint16_t(m->hue + 5); }, [](CMobile* m) { m->hue = uint16_t(m->hue - 5); },
       false},
      {"cloak hued",
       [&](CMobile* m) {
         savedHue = Cloak(m)->hue;
         Cloak(m)->hue = uint16_t(savedHue + 7);
       },
       [&](CMobile* m) { Cloak(m)->hue = savedHue; }, false},
      {"cloak of another look",
       [&](CMobile* m) {
         savedGraphic = Cloak(m)->graphic;
         Cloak(m)->graphic = uint16_t(savedGraphic + 1);
       },
       [&](CMobile* m) { Cloak(m)->graphic = savedGraphic; }, false},
      {"cloak taken off",
       [&](CMobile* m) {
         takenOff = Cloak(m);
         m->layers[takenOff->layer] = nullptr;
       },
       [&](CMobile* m) { m->layers[takenOff->layer] = takenOff; }, false},
      {"cloak worn on another layer",
       [&](CMobile* m) {
         takenOff = Cloak(m);
         m->layers[takenOff->layer] = nullptr;
         movedTo = takenOff->layer == 1 ? 2 : 1;
         ASSERT_EQ(m->layers[movedTo], nullptr);
         m->layers[movedTo] = takenOff;
       },
       [&](CMobile* m) {
         m->layers[movedTo] = nullptr;
         m->layers[takenOff->layer] = takenOff;
       },
       false},
      // The plan of a hued body stands, its colours do not: what it draws
      // must follow the ramps.
      {"hue ramps patched",
       [&](CMobile*) {
         savedRamps = HueGroups();
         for (HuePatch patched : savedRamps) {
           for (HuePatch::Hue& hue : patched.hues)
             for (uint16_t& colour : hue.colours) colour = uint16_t(((colour ^ 0x1234) & 0x7FFF) | 1);
           HueManager::ApplyPatch(patched);
         }
       },
       [&](CMobile* m) {
         for (const HuePatch& saved : savedRamps) HueManager::ApplyPatch(saved);
         m->hue = savedBodyHue;
       },
       true,
       [&](CMobile* m) {
         savedBodyHue = m->hue;
         m->hue = uint16_t(m->hue + 5);
       }},
      {"in the shard's serial set", [&](CMobile*) { MobileDrawServicesSlot::Set(&allInSet); },
       [](CMobile*) { MobileDrawServicesSlot::Set(nullptr); }, false},
      {"other services", [&](CMobile*) { MobileDrawServicesSlot::Set(&sameAnswers); },
       [](CMobile*) { MobileDrawServicesSlot::Set(nullptr); }, false},
      {"data changed", [](CMobile*) { DataChanges::Note(); }, [](CMobile*) {}, false},
      // A plan made at one frame of an action follows it to the next; the
      // figure of a frame whose parts were asked for before is drawn.
      {"acting, on to a frame shown before", [](CMobile* m) { m->actionFrame = 1; },
       [](CMobile* m) { m->StopAction(); }, true,
       [&](CMobile* m) {
         m->StartAction(9, 7, 0, 1, 0, 0);
         m->actionFrame = 1;
         Draw(m);
         m->actionFrame = 0;
       }},
  };
  const std::vector<uint16_t> background = Background();
  int32_t drawing = 0;
  for (const Case& c : cases)
    for (size_t i = 0; i < people.size(); ++i) {
      CMobile* m = people[i];
      const std::string what = std::string(c.what) + " person " + std::to_string(i);
      ASSERT_NE(Cloak(m), nullptr) << what;
      if (c.prepare) {
        c.prepare(m);
        Draw(m);   // makes the plan for what is set
      }
      Draw(m);   // makes the plan, or replays one kept
      c.change(m);
      const int64_t before = g_mobilePlansReplayed, figuresBefore = g_mobileFiguresDrawn;
      const std::vector<uint16_t> kept = Draw(m);
      EXPECT_EQ(g_mobilePlansReplayed > before, c.replayed) << what;
      // A plan replayed in a later redraw draws its frames as one figure.
      EXPECT_EQ(g_mobileFiguresDrawn > figuresBefore, c.replayed) << what;
      // Every lookup made again: the plan is made afresh.
      DataChanges::Note();
      const int64_t beforeFresh = g_mobilePlansReplayed;
      const std::vector<uint16_t> fresh = Draw(m);
      EXPECT_EQ(g_mobilePlansReplayed, beforeFresh) << what;
      int32_t wrong = 0;
      for (size_t at = 0; at < kept.size(); ++at) wrong += kept[at] != fresh[at];
      EXPECT_EQ(wrong, 0) << what;
      drawing += kept != background;
      c.undo(m);
    }
  EXPECT_GT(drawing, 0) << "no draw drew anything";
}

// A mobile playing an action shows each frame for a moment: its frames are
// made one figure only once the same parts are asked for again, by it at
// the action's next round or by another mobile of its look, which then
// draws the figure made, pixel for pixel what the frames draw; so do the
// frames shown again at the action's later rounds.
TEST_F(MobilePlanKeepTest, AnActionsFrameAskedForTwiceByItsLookIsDrawnAsOneFigure) {
  datakit::DrawWorldPicture(datakit::kWorldScenes[4], kWidth, kHeight);
  CPlayerMobile* player = WorldLists::player;
  ASSERT_NE(player, nullptr);
  int32_t figures = 0;
  for (uint32_t mounted = 0; mounted < 2; ++mounted) {
    CMobile* pair[2];
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t serial = 0x3900 + 2 * mounted + i;
      pair[i] = datakit::NewCloakedPerson(serial, 0x40003900 + 4 * serial, uint8_t(2 + 3 * mounted),
                                          player->x - 2 + 3 * int32_t(i), player->y + 1 - int32_t(mounted));
      if (mounted) datakit::Wear(pair[i], 0x40003902 + 4 * serial, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
    }
    datakit::RedrawWorldPicture(kWidth, kHeight);
    for (CMobile* m : pair) m->StartAction(9, 7, 0, 1, 0, 0);
    std::vector<std::vector<uint16_t>> drawnFrames;
    for (int32_t frame = 0; frame < 7; ++frame) {
      const std::string what = (mounted ? "riding, frame " : "walking, frame ") + std::to_string(frame);
      for (CMobile* m : pair) m->actionFrame = frame;
      // Nothing kept: the first to show the frame draws it frame by frame.
      DataChanges::Note();
      const int64_t before = g_mobileFiguresDrawn;
      Draw(pair[0]);
      EXPECT_EQ(g_mobileFiguresDrawn, before) << what;
      const std::vector<uint16_t> figure = Draw(pair[1]);
      const bool drawnAsFigure = g_mobileFiguresDrawn > before;
      figures += drawnAsFigure;
      DataChanges::Note();
      const std::vector<uint16_t> frames = Draw(pair[1]);
      EXPECT_EQ(g_mobileFiguresDrawn, before + drawnAsFigure) << what;
      EXPECT_NE(frames, Background()) << what;
      int32_t wrong = 0;
      for (size_t at = 0; at < frames.size(); ++at) wrong += frames[at] != figure[at];
      EXPECT_EQ(wrong, 0) << what;
      drawnFrames.push_back(frames);
    }
    // Round after round, the frames shown again from what the plan knows
    // of them draw what they drew one by one.
    for (int32_t round = 0; round < 3; ++round)
      for (int32_t frame = 0; frame < 7; ++frame) {
        const std::string what =
            (mounted ? "riding, round " : "walking, round ") + std::to_string(round) + " frame " + std::to_string(frame);
        for (CMobile* m : pair) m->actionFrame = frame;
        Draw(pair[0]);
        const int64_t before = g_mobileFiguresDrawn;
        const std::vector<uint16_t> again = Draw(pair[1]);
        if (round > 0) {
          EXPECT_GT(g_mobileFiguresDrawn, before) << what;
        }
        int32_t wrong = 0;
        for (size_t at = 0; at < again.size(); ++at) wrong += again[at] != drawnFrames[size_t(frame)][at];
        EXPECT_EQ(wrong, 0) << what;
      }
    for (CMobile* m : pair) m->StopAction();
  }
  // (The kit's action has fewer frames than 7 for some parts: those
  // frames are cut to the group's last.)
  EXPECT_GE(figures, 10) << "too few frames drawn as figures";
}

// A replayed plan draws its frames as one figure: under every cut of its
// rows and columns, what the figure draws must be what its frames drawn one
// over the other draw, for figures facing either way, riding or walking.
TEST_F(MobilePlanKeepTest, AFigureDrawsWhatItsFramesDrawUnderAnyClip) {
  datakit::DrawWorldPicture(datakit::kWorldScenes[4], kWidth, kHeight);
  CPlayerMobile* player = WorldLists::player;
  ASSERT_NE(player, nullptr);
  std::vector<CMobile*> people;
  for (uint32_t i = 0; i < 8; ++i) {
    CMobile* m = datakit::NewCloakedPerson(0x3800 + i, 0x40003800 + 2 * i, uint8_t(i), player->x - 4 + int32_t(i),
                                           player->y - 1 + int32_t(i % 3));
    if (i % 2) datakit::Wear(m, 0x40003801 + 2 * i, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
    people.push_back(m);
  }
  datakit::RedrawWorldPicture(kWidth, kHeight);
  // Each clip from the mobile's rectangle in window pixels.
  struct Cut {
    const char* what;
    ScreenRect (*of)(const ScreenRect& r);
  };
  const Cut cuts[] = {
      {"whole window", [](const ScreenRect&) { return ScreenRect{0, 0, kWidth, kHeight}; }},
      {"its rectangle", [](const ScreenRect& r) { return r; }},
      {"left half", [](const ScreenRect& r) { return ScreenRect{r.left, r.top, (r.left + r.right) / 2, r.bottom}; }},
      {"right third",
       [](const ScreenRect& r) { return ScreenRect{r.right - (r.right - r.left) / 3, r.top, r.right, r.bottom}; }},
      {"top rows", [](const ScreenRect& r) { return ScreenRect{r.left, r.top, r.right, r.top + 9}; }},
      {"bottom rows", [](const ScreenRect& r) { return ScreenRect{r.left, r.bottom - 7, r.right, r.bottom}; }},
      {"one odd row", [](const ScreenRect& r) { return ScreenRect{0, r.bottom - 5, kWidth, r.bottom - 4}; }},
      {"narrow middle column",
       [](const ScreenRect& r) {
         const int32_t mid = (r.left + r.right) / 2;
         return ScreenRect{mid - 2, r.top, mid + 3, r.bottom};
       }},
      {"corner", [](const ScreenRect& r) { return ScreenRect{r.left + 5, (r.top + r.bottom) / 2, r.left + 30, r.bottom}; }},
  };
  int32_t drawing = 0;
  for (size_t i = 0; i < people.size(); ++i) {
    CMobile* m = people[i];
    const ScreenRect rect{m->left - DrawView::offsetX, m->top - DrawView::offsetY, m->right - DrawView::offsetX,
                          m->bottom - DrawView::offsetY};
    for (const Cut& cut : cuts) {
      const std::string what = std::string(cut.what) + " person " + std::to_string(i);
      const ScreenRect clip = cut.of(rect);
      // A plan made now draws frame by frame.
      DataChanges::Note();
      const int64_t figuresBefore = g_mobileFiguresDrawn;
      const std::vector<uint16_t> frames = Draw(m, clip);
      EXPECT_EQ(g_mobileFiguresDrawn, figuresBefore) << what;
      const std::vector<uint16_t> figure = Draw(m, clip);
      // (A rider of a creature keeps to its base line: its lowest rows are
      // its bands', and a clip below it draws nothing either way.)
      const bool drew = frames != Background();
      if (drew) {
        EXPECT_GT(g_mobileFiguresDrawn, figuresBefore) << what;
      }
      int32_t wrong = 0;
      for (size_t at = 0; at < frames.size(); ++at) wrong += frames[at] != figure[at];
      EXPECT_EQ(wrong, 0) << what;
      drawing += drew;
    }
  }
  EXPECT_GT(drawing, int32_t(people.size())) << "too few draws drew anything";
}

// A crowd of some hundreds, each mobile keeping a plan at rest and one for
// its action (some 900 plans), keeps them all: drawn again, at rest or
// acting, every mobile replays its plan instead of making it again.
TEST_F(MobilePlanKeepTest, ACrowdOfHundredsKeepsEveryPlanAtRestAndActing) {
  datakit::DrawWorldPicture(datakit::kWorldScenes[4], kWidth, kHeight);
  CPlayerMobile* player = WorldLists::player;
  ASSERT_NE(player, nullptr);
  constexpr int32_t kCrowd = 450;
  std::vector<CMobile*> crowd;
  for (int32_t i = 0; i < kCrowd; ++i) {
    const uint32_t serial = 0x3A00 + uint32_t(i);
    CMobile* m = datakit::NewCloakedPerson(serial, 0x40000000 + 2 * serial, uint8_t(i % 8),
                                           player->x - 15 + i % 30, player->y - 7 + i / 30);
    if (i % 2) datakit::Wear(m, 0x40000001 + 2 * serial, datakit::kKitMountItem, uint8_t(kMountLayer), 0);
    crowd.push_back(m);
  }
  datakit::RedrawWorldPicture(kWidth, kHeight);
  // One seated on the scene's chair is drawn seated, from no plan.
  std::erase_if(crowd, [](CMobile* m) { return IsSeatedOnChair(m); });
  const int64_t planned = int64_t(crowd.size());
  ASSERT_GT(planned, kCrowd - 5);
  // Each round draws every mobile once; the count is of the draws that
  // replayed a plan.
  auto round = [&] {
    const int64_t before = g_mobilePlansReplayed;
    for (CMobile* m : crowd) Draw(m);
    return g_mobilePlansReplayed - before;
  };
  round();   // the plans at rest made, or replayed if kept
  EXPECT_EQ(round(), planned) << "at rest";
  for (CMobile* m : crowd) m->StartAction(9, 7, 0, 1, 0, 0);
  round();   // the plans of the action made
  EXPECT_EQ(round(), planned) << "acting";
  // Ended as the animation list ends an action.
  for (CMobile* m : crowd) AnimatingMobiles::Stop(m, 0);
  EXPECT_EQ(round(), planned) << "at rest again, after acting";
}

}  // namespace
