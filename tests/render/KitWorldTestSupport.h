// The kit's world for the picture tests: a demo installation written once
// per suite, the drawing started over it, and everything put back after.
#pragma once

#include <gtest/gtest.h>

#include "app/Presentation.h"
#include "data/DataTestSupport.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "support/TestSupport.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/WorldPicture.h"
#include "world/ObjectManager.h"

namespace rendertest {

class KitWorldTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new test::TempFolder;
    datakit::KitOptions options;
    options.seed = 1;
    options.smallWorld = true;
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

}  // namespace rendertest
