#include "app/EntryLinks.h"

#include "options/OptionServices.h"

void ResetEntryServices() {
  ApplicationServicesSlot::Set(nullptr);
  SpellbookServicesSlot::Set(nullptr);
  HouseDesignKeysSlot::Set(nullptr);
  ObjectStepServicesSlot::Set(nullptr);
  WeatherStepServicesSlot::Set(nullptr);
  MessageWindowServicesSlot::Set(nullptr);
  SocketServicesSlot::Set(nullptr);
  LanguageServicesSlot::Set(nullptr);
  ContextHelpServicesSlot::Set(nullptr);
  SoundLoopServicesSlot::Set(nullptr);
  MusicLoopServicesSlot::Set(nullptr);
  LogoMovieServicesSlot::Set(nullptr);
  MovieServicesSlot::Set(nullptr);
  AutomationLoopServicesSlot::Set(nullptr);
  FrameRenderServicesSlot::Set(nullptr);
  RedrawRequestServicesSlot::Set(nullptr);
  MovementStepServicesSlot::Set(nullptr);
  WalkStepServicesSlot::Set(nullptr);
  MacroServicesSlot::Set(nullptr);
  OptionsWindowServicesSlot::Set(nullptr);
  QuitServicesSlot::Set(nullptr);
  SpeechOutServicesSlot::Set(nullptr);
  DesktopWindowServicesSlot::Set(nullptr);
  SpeechLineServicesSlot::Set(nullptr);
  MessengerWebServicesSlot::Set(nullptr);
  MouseStepServicesSlot::Set(nullptr);
  MouseServicesSlot::Set(nullptr);
  SoftwareCursorServicesSlot::Set(nullptr);
  WindowListServicesSlot::Set(nullptr);
}
