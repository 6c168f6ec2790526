// A first launch of the demo installation with the kit's start-up movies:
// the settings say it is the first and the movies lie where the client
// looks; both go back as they were when it ends.
#pragma once

#include <filesystem>
#include <string>

#include "app/EntryTestSupport.h"
#include "support/TestSupport.h"
#include "tools/datakit/MovieWriter.h"

namespace test::road {

class FirstLaunchMovies {
 public:
  // `settings`: lines added to the settings file besides the first launch.
  bool Start(const std::string& settings = "") {
    cfg = test::DemoInstallation() + "/ko.cfg";
    savedCfg = test::ReadText(cfg);
    test::WriteText(cfg, savedCfg + "ClientFirstLaunch=on\n" + settings);
    return datakit::WriteMovies(test::DemoInstallation());
  }
  void End() {
    for (const char* name : {"hvlogo.bik", "crvlogo.bik", "intro.bik"})
      std::filesystem::remove(test::DemoInstallation() + "/music/" + name);
    test::WriteText(cfg, savedCfg);
  }

  // The settings file, and what it held before.
  std::string cfg, savedCfg;
};

}  // namespace test::road
