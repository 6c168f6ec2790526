// Shared by the world-picture tests: the folder the pictures are left in and
// a suite that starts the picture drawing once on a demo installation.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Presentation.h"
#include "data/DataTestSupport.h"
#include "render/CircleOfTransparency.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/ObjectDraw.h"
#include "render/RenderTestSupport.h"
#include "support/TestSupport.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/WorldPicture.h"
#include "world/ObjectManager.h"

namespace picturetest {

// Pictures go beside the test program, under the build folder.
inline std::string PictureFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path folder = ec ? std::filesystem::path(test::WorkFolder()) : exe.parent_path() / "pictures";
  std::filesystem::create_directories(folder, ec);
  return folder.string();
}

// Where the 640 x 480 window drawn as the redraw left it differs from a
// whole redraw of the same world: "" nowhere, else "pixels differ in
// {left,top,right,bottom}" (the bounds of the pixels, inclusive), for a
// reader of a failure.
inline std::string DifferenceFromWholeRedraw() {
  const std::vector<uint16_t> drawn = rendertest::RedrawTest::Picture();
  const datakit::WorldPicture full = datakit::RedrawWorldPicture(640, 480);
  ScreenRect diff{640, 480, -1, -1};
  for (int32_t i = 0; i < 640 * 480; ++i)
    if (drawn[size_t(i)] != full.pixels[size_t(i)]) {
      diff.left = std::min(diff.left, i % 640), diff.right = std::max(diff.right, i % 640);
      diff.top = std::min(diff.top, i / 640), diff.bottom = std::max(diff.bottom, i / 640);
    }
  if (diff.right == -1) return "";
  return "pixels differ in {" + std::to_string(diff.left) + "," + std::to_string(diff.top) + "," +
         std::to_string(diff.right) + "," + std::to_string(diff.bottom) + "}";
}

// One demo installation (seed 1) for the whole suite; the large world is
// written sparse.
template <bool kSmallWorld>
class PictureSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new test::TempFolder;
    datakit::KitOptions options;
    options.seed = 1;
    options.smallWorld = kSmallWorld;
    std::string error;
    ASSERT_TRUE(datakit::WriteDemoInstallation(options, folder->path(), &error)) << error;
    datatest::RegisterFolders(folder->path(), "");
    saved = g_Screen;
    ASSERT_TRUE(datakit::StartWorldPictures(&error)) << error;
  }
  static void TearDownTestSuite() {
    datakit::StopWorldPictures();
    ResetObjectManagerState();
    datatest::ForgetFolders();
    g_Screen = saved;
    SetGameWindowSize(640, 480);
    DrawView::offsetX = DrawView::offsetY = 0;
    delete folder;
  }

  static inline test::TempFolder* folder = nullptr;
  static inline ScreenState saved;
};

// The player's walks there and back that the walking picture tests take:
// diagonally and straight down and up the screen, plain and lit.
struct WalkCase {
  const char* name;
  uint8_t there, back;   // game directions
  int32_t level, coloured;
};
inline constexpr uint8_t kSouthEast = 2, kNorthWest = 6, kSouth = 3, kNorth = 7;
inline constexpr WalkCase kWalkCases[] = {{"diagonal", kSouthEast, kNorthWest, 0, 0},
                                          {"diagonal, lit", kSouthEast, kNorthWest, 20, 1},
                                          {"straight", kSouth, kNorth, 0, 0},
                                          {"straight, lit", kSouth, kNorth, 20, 1}};

}  // namespace picturetest
