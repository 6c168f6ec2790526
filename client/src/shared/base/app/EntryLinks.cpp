/*
 * Puts the service slots used by the program entry and the main loop back to their defaults by
 * setting each one to null. After that their operations skip and their queries answer as if the
 * thing asked about were absent. Slots outside the list, such as those of the world, the gumps and
 * the network, keep what they hold.
 */
#include "app/EntryLinks.h"

#include "audio/MusicServices.h"
#include "audio/SoundServices.h"
#include "automation/AutomationServices.h"
#include "comm/CommServices.h"
#include "comm/ContextHelp.h"
#include "data/DataServices.h"
#include "gumps/GumpServices.h"
#include "house/HouseServices.h"
#include "login/Logout.h"
#include "net/NetServices.h"
#include "options/OptionServices.h"
#include "render/RenderServices.h"
#include "windows/ObjectPropertyServices.h"
#include "world/Spells.h"
#include "world/WorldSteps.h"

// A new slot of this group needs a line here, or what one test put in it stays in place for the
// next.
void ResetEntryServices() {
  ApplicationServicesSlot::Set(nullptr);
  SpellbookServicesSlot::Set(nullptr);
  HouseDesignServicesSlot::Set(nullptr);
  ObjectStepServicesSlot::Set(nullptr);
  WeatherStepServicesSlot::Set(nullptr);
  SocketServicesSlot::Set(nullptr);
  LanguageServicesSlot::Set(nullptr);
  ContextHelpServicesSlot::Set(nullptr);
  PropertyCacheServicesSlot::Set(nullptr);
  SoundLoopServicesSlot::Set(nullptr);
  MusicLoopServicesSlot::Set(nullptr);
  LogoMovieServicesSlot::Set(nullptr);
  MovieServicesSlot::Set(nullptr);
  AutomationLoopServicesSlot::Set(nullptr);
  FrameRenderServicesSlot::Set(nullptr);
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
  WindowListServicesSlot::Set(nullptr);
}
