// Stands in for the start-up's logo movie while it lives: where the movie
// would open, the test's action runs (or nothing).
#pragma once

#include <functional>
#include <utility>

#include "audio/MusicServices.h"

namespace test {

class LogoMovieStandIn : public LogoMovieServices {
 public:
  explicit LogoMovieStandIn(std::function<void(int nextState)> opened = {}) : opened_(std::move(opened)) {
    LogoMovieServicesSlot::Set(this);
  }
  ~LogoMovieStandIn() override {
    if (&LogoMovieServicesSlot::Get() == this) LogoMovieServicesSlot::Set(nullptr);
  }
  LogoMovieStandIn(const LogoMovieStandIn&) = delete;
  LogoMovieStandIn& operator=(const LogoMovieStandIn&) = delete;

  void OpenLogoMovie(int nextState) override {
    if (opened_) opened_(nextState);
  }

 private:
  std::function<void(int)> opened_;
};

}  // namespace test
