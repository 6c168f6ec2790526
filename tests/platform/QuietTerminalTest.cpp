// The terminal a user starts the program from, with the SDL backend: debug
// text goes to the program's sink only, and a sound system that finds no
// device says nothing there (the caller hears of it through LastError).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/debug_sink.h"
#include "platform/platform.h"
#include "support/SdlEvents.h"

namespace {

TEST(QuietTerminal, DebugTextReachesTheSinkAndNotTheTerminal) {
  if (!test::StartSdlWithoutDisplay()) GTEST_SKIP() << "no SDL video: " << plat::LastError();
  std::vector<std::string> sunk;
  plat::SetDebugSink([&sunk](const std::string& text) { sunk.push_back(text); });
  testing::internal::CaptureStderr();
  plat::DebugOutput("ReDraw Paperdoll Gump\n");
  const std::string terminal = testing::internal::GetCapturedStderr();
  plat::SetDebugSink({});
  test::StopSdlWithoutDisplay();
  EXPECT_EQ(terminal, "");
  EXPECT_EQ(sunk, (std::vector<std::string>{"ReDraw Paperdoll Gump\n"}));
}

// SDL's ALSA driver probes the devices ALSA knows; where there is no sound
// card each failed probe would be a line of ALSA's own on stderr.
TEST(QuietTerminal, OpeningSoundThroughAlsaPrintsNothing) {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  if (!test::StartSdlWithoutDisplay()) {
    unsetenv("SDL_AUDIODRIVER");
    GTEST_SKIP() << "no SDL video: " << plat::LastError();
  }
  testing::internal::CaptureStderr();
  const bool opened = plat::OpenAudioDevice(22050);
  const std::string error = opened ? std::string() : plat::LastError();
  plat::CloseAudioDevice();
  const std::string terminal = testing::internal::GetCapturedStderr();
  test::StopSdlWithoutDisplay();
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(terminal, "") << (opened ? "opened" : error);
  if (!opened) {
    EXPECT_NE(error, "");
  }
}

}  // namespace
