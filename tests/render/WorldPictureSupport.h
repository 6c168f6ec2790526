// Shared by the world-picture tests: the folder the pictures are left in and
// a suite that starts the picture drawing once on a demo installation.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Presentation.h"
#include "data/DataTestSupport.h"
#include "render/CircleOfTransparency.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/ObjectDraw.h"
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

// The circle of transparency as the world-view window installs it.
struct CircleServices : ObjectDrawServices {
  bool UnderCircle(CObj* o) override { return g_CircleOfTransparency.Covers(o); }
  void DrawThroughCircle(CObj*, SpanRoutine span, const SkipImage& image, const ScreenRect& clip, int32_t x,
                         int32_t y) override {
    DrawSkipImageCircle(span, image, clip, x, y);
  }
};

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

}  // namespace picturetest
