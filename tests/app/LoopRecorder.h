// Stands in for the owners that the main loop, the frame and the window
// procedure call through their slots: each operation taken is noted by name
// in the test's list, in order; each query answers from its field.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "app/EntryLinks.h"
#include "audio/MusicServices.h"
#include "audio/SoundServices.h"
#include "automation/AutomationServices.h"
#include "data/DataServices.h"
#include "net/NetServices.h"
#include "options/OptionServices.h"
#include "render/RenderServices.h"
#include "windows/ObjectPropertyServices.h"
#include "world/WorldSteps.h"

namespace test {

class LoopRecorder : public ApplicationServices,
                     public ObjectStepServices,
                     public WeatherStepServices,
                     public SocketServices,
                     public LanguageServices,
                     public PropertyCacheServices,
                     public SoundLoopServices,
                     public MusicLoopServices,
                     public MovieServices,
                     public AutomationLoopServices,
                     public FrameRenderServices,
                     public MovementStepServices,
                     public WalkStepServices,
                     public MacroServices {
 public:
  explicit LoopRecorder(std::vector<std::string>& calls) : calls_(calls) {}
  // The slots hold this object's address, so a copy would write to the same list without being
  // installed anywhere.
  LoopRecorder(const LoopRecorder&) = delete;
  LoopRecorder& operator=(const LoopRecorder&) = delete;
  // Each base needs its line here, because a slot left set would point to a destroyed recorder. An
  // owner added to the class must be added here as well.
  ~LoopRecorder() override {
    Remove<ApplicationServices>();
    Remove<ObjectStepServices>();
    Remove<WeatherStepServices>();
    Remove<SocketServices>();
    Remove<LanguageServices>();
    Remove<PropertyCacheServices>();
    Remove<SoundLoopServices>();
    Remove<MusicLoopServices>();
    Remove<MovieServices>();
    Remove<AutomationLoopServices>();
    Remove<FrameRenderServices>();
    Remove<MovementStepServices>();
    Remove<WalkStepServices>();
    Remove<MacroServices>();
  }

  // Takes the slots of the owners named.
  template <class... Owners>
  void Install() {
    (ServiceSlot<Owners>::Set(this), ...);
  }
  int Count(const std::string& name) const { return int(std::count(calls_.begin(), calls_.end(), name)); }

  bool inGame = false;
  bool serverConfigInUse = false;
  bool keepAliveWanted = false;
  bool moviePlaying = false;
  // The ageing runs in the input step, before the world step: a test of the
  // world step's order leaves it out.
  bool noteAgeing = true;

  bool InGame() override { return inGame; }
  void RefreshPlayerSerial() override { Note("refresh serial"); }
  bool ServerConfigInUse() override { return serverConfigInUse; }
  void ServerConfigPoll() override { Note("server config poll"); }
  void ObjectAgeing() override {
    if (noteAgeing) Note("ageing");
  }
  void UpdateRangeStep() override { Note("update range"); }
  void AbilitiesUpdate() override { Note("abilities"); }
  void WeatherUpdate() override { Note("weather"); }
  void PollSockets() override { Note("sockets"); }
  bool KeepAliveWanted() override { return keepAliveWanted; }
  void SendKeepAlivePacket() override { Note("keep-alive"); }
  void TranslationUpdate() override { Note("translation"); }
  void ItemPropUpdate() override { Note("item props"); }
  void SoundUpdate() override { Note("sound"); }
  void MusicUpdate() override { Note("music"); }
  bool MoviePlaying() override { return moviePlaying; }
  void AutomationFrame() override { Note("automation"); }
  bool RenderFrame() override {
    Note("render");
    return true;
  }
  void UpdateMovement() override { Note("movement"); }
  void StepAlongPath() override { Note("path"); }
  void WalkStep() override { Note("walk"); }
  void MacroStep() override { Note("macro"); }
  void MacroDelayStep() override { Note("macro delay"); }

 private:
  void Note(const char* name) { calls_.push_back(name); }
  template <class Owner>
  void Remove() {
    if (&ServiceSlot<Owner>::Get() == static_cast<Owner*>(this)) ServiceSlot<Owner>::Set(nullptr);
  }
  // A reference, so the list must be constructed before the recorder and outlive its last note.
  std::vector<std::string>& calls_;
};

}  // namespace test
