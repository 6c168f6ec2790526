// The table of seams. A service slot's operation is at its default when the
// installed object's function for it is the interface's own; the function is
// taken from a bound pointer to member, which only GCC can turn into an
// address (its pmf-conversions extension).
#include "app/SeamTable.h"

#include "app/Metrics.h"
#include "app/ServerConfigFiles.h"
#include "audio/AudioServices.h"
#include "automation/AutomationServices.h"
#include "comm/CommServices.h"
#include "comm/InputWindow.h"
#include "data/DataServices.h"
#include "gumps/GumpServices.h"
#include "house/HouseServices.h"
#include "login/ConfirmGumps.h"
#include "login/CreditsRoll.h"
#include "login/LoginFlow.h"
#include "login/LoginRoadServices.h"
#include "login/Logout.h"
#include "net/BookPackets.h"
#include "net/GeneralInfoPackets.h"
#include "net/HelpTextPackets.h"
#include "net/ItemPackets.h"
#include "net/MapPinPackets.h"
#include "net/NetServices.h"
#include "net/PaperdollPackets.h"
#include "net/ShardConnections.h"
#include "net/WorldEntryServices.h"
#include "options/OptionServices.h"
#include "render/DrawManager.h"
#include "render/MobileDrawServices.h"
#include "render/ObjectDraw.h"
#include "render/RenderServices.h"
#include "windows/PaperdollGump.h"
#include "windows/SkillStore.h"
#include "windows/WindowServices.h"
#include "world/Abilities.h"
#include "world/MovementServices.h"
#include "world/WalkServices.h"
#include "world/WorldManagerServices.h"
#include "world/WorldServices.h"
#include "app/EntryLinks.h"
#include "gumps/GumpManager.h"

namespace test {

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpmf-conversions"

namespace {

template <class Interface, class Method>
bool AtDefault(Method method) {
  Interface& installed = ServiceSlot<Interface>::Get();
  static Interface plain;
  return reinterpret_cast<void*>(installed.*method) == reinterpret_cast<void*>(plain.*method);
}

struct SlotSeam {
  const char* name;
  bool (*atDefault)();
};

#define SEAM(Interface, Operation) \
  SlotSeam { #Interface "::" #Operation, [] { return AtDefault<Interface>(&Interface::Operation); } }

const SlotSeam kSlotSeams[] = {
    SEAM(MetricsServices, SendMetricsIfDue),
    SEAM(MetricsServices, TakeMetricsFlag),
    SEAM(MetricsServices, BuildMetricsPacket),
    SEAM(ConfigFileOwners, LoadSkillGroups),
    SEAM(AudioServices, SetAmbientSound),
    SEAM(AudioServices, PlaySound),
    SEAM(AudioServices, PlaySoundAt),
    SEAM(AudioServices, PlayServerSong),
    SEAM(AutomationServices, Load),
    SEAM(AutomationServices, NotifyEvent),
    SEAM(AutomationServices, NotifyEventValues),
    SEAM(AutomationServices, NotifyWindowEvent),
    SEAM(CommServices, RedrawSpeechLine),
    SEAM(CommServices, FreeMessengerPages),
    SEAM(CommServices, SpeechCommandTable),
    SEAM(CommServices, ContextHelpShowTopic),
    SEAM(CommServices, ContextHelpOnLink),
    SEAM(CommServices, GMToolsSerial),
    SEAM(CommServices, GMChatSendCommandW),
    SEAM(CommServices, GMChatConnected),
    SEAM(CommServices, MessengerCountUnread),
    SEAM(SpeechLineParty, IsMember),
    SEAM(SpeechLineParty, MemberSerial),
    SEAM(SpeechLineParty, MemberName),
    SEAM(SpeechLineParty, InvitationPending),
    SEAM(SpeechLineParty, ClearInvitation),
    SEAM(SpeechLineParty, SendPartyRemoveMember),
    SEAM(SpeechLineParty, SendPartyAddMember),
    SEAM(SpeechLineParty, SendPartyAccept),
    SEAM(SpeechLineParty, SendPartyDecline),
    SEAM(SpeechLineParty, SendPartyPrivateMessage),
    SEAM(SpeechLineParty, SendPartyMessage),
    SEAM(DataServices, GetHDPath),
    SEAM(DataServices, GetCDPath),
    SEAM(DataServices, AddSearchPath),
    SEAM(DataServices, FindFile),
    SEAM(DataServices, FindFileForWrite),
    SEAM(DataServices, SetTranslationAutomatic),
    SEAM(DataServices, SetTranslationServer),
    SEAM(DataServices, SetTranslatorName),
    SEAM(DataServices, SetNFWMarker),
    SEAM(DataServices, SetTopicalGlossaries),
    SEAM(DataServices, SetDocumentType),
    SEAM(DataServices, TrimMultiCache),
    SEAM(GumpServices, SetCursorType),
    SEAM(GumpServices, SetPopupHelpSticky),
    SEAM(GumpServices, ClearPopupHelpPersistent),
    SEAM(GumpServices, StorePopupHelpSticky),
    SEAM(GumpServices, StorePopupHelpPersistent),
    SEAM(GumpServices, DisablePopupHelp),
    SEAM(GumpServices, CreateWorldViewGump),
    SEAM(GumpServices, OpenMainMenuGump),
    SEAM(HouseDesignServices, ToolMode),
    SEAM(HouseDesignServices, PointedCell),
    SEAM(HouseDesignServices, LevelZRange),
    SEAM(HouseDesignServices, IsOnDesignArea),
    SEAM(HouseDesignServices, DesignChanged),
    SEAM(HouseDesignServices, OnWorldClick),
    SEAM(ConfirmationSteps, DeleteCharacter),
    SEAM(ConfirmationSteps, PlayCharacter),
    SEAM(CreditsMusic, Stop),
    SEAM(CreditsMusic, PlaySong),
    SEAM(CreditsMusic, SongEnded),
    SEAM(CharacterCreationWindows, OpenProfessionWindow),
    SEAM(CharacterCreationWindows, CloseAll),
    SEAM(LoginRoadServices, ShowStatus),
    SEAM(LoginRoadServices, CloseStatus),
    SEAM(LoginRoadServices, ShowStatusOnAccountGump),
    SEAM(LoginRoadServices, ShowStatusOwnedBy),
    SEAM(LoginRoadServices, OpenMessageBox),
    SEAM(LoginRoadServices, MessageBoxOpen),
    SEAM(LoginRoadServices, CloseItemDrag),
    SEAM(LoginRoadServices, AccountGumpExists),
    SEAM(LoginRoadServices, HideAccountGump),
    SEAM(LoginRoadServices, FocusAccountGump),
    SEAM(LoginRoadServices, OpenServerList),
    SEAM(LoginRoadServices, OpenScrollChoice),
    SEAM(LoginRoadServices, CharacterGumpExists),
    SEAM(LoginRoadServices, CreateCharacterGump),
    SEAM(LoginRoadServices, CloseCharacterGump),
    SEAM(LoginRoadServices, AddCharacter),
    SEAM(LoginRoadServices, RemoveCharacter),
    SEAM(LoginRoadServices, CharacterRows),
    SEAM(LoginRoadServices, ShowCharacterGump),
    SEAM(LoginRoadServices, NewCharacter),
    SEAM(LoginRoadServices, EnterOnCharacterGump),
    SEAM(LoginRoadServices, ClosePreGameWindows),
    SEAM(LoginRoadServices, ReturnToMainMenu),
    SEAM(LoginRoadServices, RecreateShardPinger),
    SEAM(LoginRoadServices, AddShardPingerEntry),
    SEAM(LoginRoadServices, AutomationEvent),
    SEAM(LoginRoadServices, TrackShardMenu),
    SEAM(LoginRoadServices, ShowWorldView),
    SEAM(LoginRoadServices, HideWorldView),
    SEAM(LoginRoadServices, CloseWorldGumpsAndLoadDesktop),
    SEAM(LoginRoadServices, PlaceDefaultDesktopWindows),
    SEAM(LoginRoadServices, OpenMetricsQuestion),
    SEAM(LoginRoadServices, OpenItemPropWindowIfNone),
    SEAM(LogoutServices, BeginStoredFilesLogout),
    SEAM(LogoutServices, EndStoredFilesLogout),
    SEAM(LogoutServices, HideQuestPointer),
    SEAM(LogoutServices, ResetGameMasterChat),
    SEAM(LogoutServices, ClearPartyMembers),
    SEAM(LogoutServices, PlayIntroMovie),
    SEAM(LogoutServices, RunCreditsRoll),
    SEAM(OptionServices, SetItemPropsMode),
    SEAM(OptionServices, LoadMacros),
    SEAM(OptionServices, FreeMacroList),
    SEAM(RedrawServices, PointerOverWorldView),
    SEAM(RedrawServices, HotspotPosition),
    SEAM(RedrawServices, GameAreaCorner),
    SEAM(RedrawServices, ObjectOffsetAt),
    SEAM(RedrawServices, LightRect),
    SEAM(MobileDrawServices, HighlightedUnderPointer),
    SEAM(MobileDrawServices, CurrentOpponent),
    SEAM(MobileDrawServices, InShardSerialSet),
    SEAM(MobileDrawServices, HelpQueueCustomer),
    SEAM(MobileDrawServices, IsLayerHidden),
    SEAM(ObjectDrawServices, DesignActive),
    SEAM(ObjectDrawServices, DesignHue),
    SEAM(ObjectDrawServices, DesignerHides),
    SEAM(ObjectDrawServices, HighlightedObject),
    SEAM(ObjectDrawServices, AttackTargetSerial),
    SEAM(ObjectDrawServices, IsRangeColorEnabled),
    SEAM(ObjectDrawServices, UnderCircle),
    SEAM(ObjectDrawServices, DrawThroughCircle),
    SEAM(RenderServices, ResetPixelFormat555),
    SEAM(RenderServices, SetCircleTransCentre),
    SEAM(RenderServices, SetCircleTransRadius),
    SEAM(PaperdollServices, ShowStatus),
    SEAM(PaperdollServices, OpenJournal),
    SEAM(PaperdollServices, OpenOptions),
    SEAM(PaperdollServices, ConfirmQuit),
    SEAM(PaperdollServices, OpenChat),
    SEAM(PaperdollServices, RequestHelp),
    SEAM(PaperdollServices, ToggleWarMode),
    SEAM(PaperdollServices, RequestSkills),
    SEAM(PaperdollServices, RequestProfile),
    SEAM(PaperdollServices, OpenPartyManifest),
    SEAM(PaperdollServices, SendVirtueRequest),
    SEAM(PaperdollServices, RequestContextMenu),
    SEAM(SkillWindowServices, SkillChanged),
    SEAM(SkillWindowServices, FullList),
    SEAM(SkillWindowServices, NamesChanged),
    SEAM(WindowServices, ClearWorldViewHighlight),
    SEAM(WindowServices, RedrawPlayerStatusBars),
    SEAM(WindowServices, SetPaperdollWarButton),
    SEAM(WindowServices, OpenCentredBarkText),
    SEAM(AbilityWindowServices, RefreshAbilityWindows),
    SEAM(MovementServices, AnimationStart),
    SEAM(MovementServices, AnimationStop),
    SEAM(MovementServices, RecordAction),
    SEAM(MovementServices, PlaySound),
    SEAM(MovementServices, PlaySoundAt),
    SEAM(MovementServices, PreviewShown),
    SEAM(MovementServices, AttackTarget),
    SEAM(MovementServices, RestackBarks),
    SEAM(WalkServices, IsPointerNearCentre),
    SEAM(WalkServices, IsDesignActive),
    SEAM(WalkServices, HideUpperFloors),
    SEAM(WalkServices, RebuildHouseComponents),
    SEAM(WalkServices, CloseBankBox),
    SEAM(WalkServices, DeleteUnreachableContainers),
    SEAM(WalkServices, RepositionBarks),
    SEAM(WalkServices, ShiftWeatherParticles),
    SEAM(WalkServices, DeleteWeatherParticles),
    SEAM(WalkServices, ShiftEffects),
    SEAM(WalkServices, ComputeRoofZ),
    SEAM(WalkServices, DirtyCarriedLights),
    SEAM(WalkServices, PlaySoundIfEnabled),
    SEAM(WorldManagerServices, OpenStackSplit),
    SEAM(WorldManagerServices, CreateDragGump),
    SEAM(WorldManagerServices, CloseDragGump),
    SEAM(WorldManagerServices, ClearHighlightedObject),
    SEAM(WorldManagerServices, FindGumpForObject),
    SEAM(WorldManagerServices, BringToFront),
    SEAM(WorldManagerServices, OpenContainerWindow),
    SEAM(WorldManagerServices, RefreshSpellbookWindow),
    SEAM(WorldManagerServices, PickDrawItemAtScreenPoint),
    SEAM(WorldManagerServices, AddUnicodeBark),
    SEAM(WorldManagerServices, DescribeBark),
    SEAM(WorldManagerServices, RestoreBark),
    SEAM(WorldManagerServices, StartAction),
    SEAM(WorldManagerServices, SeasonLandGraphic),
    SEAM(WorldManagerServices, ResetWalkRequests),
    SEAM(WorldManagerServices, DeleteAllGraphicalEffects),
    SEAM(WorldManagerServices, ClearBackBufferRows),
    SEAM(WorldManagerServices, RefreshRangeColours),
    SEAM(WorldManagerServices, RebuildRadar),
    SEAM(WorldServices, CreatePlayerObject),
    SEAM(WorldServices, HasPlayer),
    SEAM(WorldServices, IsPlayerDead),
    SEAM(WorldServices, PlayerWarMode),
    SEAM(WorldServices, SetPlayerWarMode),
    SEAM(WorldServices, ResetMultiPreview),
    SEAM(WorldServices, ClearPlacedPreviewObjects),
    SEAM(WorldServices, SetRangeColoring),
    SEAM(WorldServices, SetFacet),
    SEAM(WorldServices, ClearPendingMoves),
    SEAM(WorldServices, ClearWorld),
    SEAM(WorldServices, InvalidateBlocks),
    SEAM(WorldServices, ResetWalkState),
    SEAM(WorldServices, ResetUpdateRange),
    SEAM(BookPacketServices, BookHeader),
    SEAM(BookPacketServices, HasBookWindow),
    SEAM(BookPacketServices, BookPage),
    SEAM(BookPacketServices, OpenBoard),
    SEAM(BookPacketServices, HasBoardWindow),
    SEAM(BookPacketServices, AddBoardMessage),
    SEAM(BookPacketServices, OpenBoardMessage),
    SEAM(GeneralInfoServices, SendHelpMail),
    SEAM(GeneralInfoServices, ShowPartyMemberStatus),
    SEAM(GeneralInfoServices, RefreshPartyManifest),
    SEAM(GeneralInfoServices, PartyChatLine),
    SEAM(GeneralInfoServices, HasPropertyRevision),
    SEAM(GeneralInfoServices, RequestProperties),
    SEAM(GeneralInfoServices, ShowPropertyTooltip),
    SEAM(GeneralInfoServices, ContextMenu),
    SEAM(GeneralInfoServices, ContextHelp),
    SEAM(GeneralInfoServices, IsOwnProfile),
    SEAM(GeneralInfoServices, SetStatLocks),
    SEAM(GeneralInfoServices, HouseRevisionSeen),
    SEAM(GeneralInfoServices, HouseDesign),
    SEAM(GeneralInfoServices, ShowDamageNumber),
    SEAM(HelpTextServices, HelpTextIsEnglish),
    SEAM(HelpTextServices, OpenHelpText),
    SEAM(HelpTextServices, ShowQuestPointer),
    SEAM(ItemPacketServices, OpenGump),
    SEAM(ItemPacketServices, OpenSpellbook),
    SEAM(ItemPacketServices, CloseRadar),
    SEAM(ItemPacketServices, HouseDeleted),
    SEAM(ItemPacketServices, DesktopLoading),
    SEAM(ItemPacketServices, OnStatusArrived),
    SEAM(ItemPacketServices, RedrawContainerWindow),
    SEAM(ItemPacketServices, HasShopWindow),
    SEAM(ItemPacketServices, CloseShopWindows),
    SEAM(ItemPacketServices, ClearShopChoices),
    SEAM(ItemPacketServices, LastTargetSerial),
    SEAM(ItemPacketServices, CloseTargetGumpOf),
    SEAM(ItemPacketServices, NewMissileObjToObj),
    SEAM(ItemPacketServices, NewMissileObjToLoc),
    SEAM(ItemPacketServices, NewMissileLocToObj),
    SEAM(ItemPacketServices, NewMissileLocToLoc),
    SEAM(ItemPacketServices, OpenCourseMap),
    SEAM(ItemPacketServices, CloseDragGump),
    SEAM(ItemPacketServices, AutomationEvent),
    SEAM(ItemPacketServices, InvalidateObject),
    SEAM(CourseMapServices, MapEdit),
    SEAM(NetServices, SendPacket),
    SEAM(NetServices, HasGameSocket),
    SEAM(NetServices, ReadIGRRegistry),
    SEAM(NetServices, StopAllIGRSessions),
    SEAM(PaperdollPacketServices, PaperdollOpened),
    SEAM(ConnectionEvents, DispatchPacket),
    SEAM(ConnectionEvents, OnError),
    SEAM(ConnectionEvents, ClearWorldForShardSwitch),
    SEAM(ConnectionEvents, ActivateShardConnection),
    SEAM(ConnectionEvents, ConnectionActive),
    SEAM(ConnectionEvents, InWorld),
    SEAM(ConnectionEvents, MessageBoxOpen),
    SEAM(ConnectionEvents, CloseItemDrag),
    SEAM(ConnectionEvents, OpenMessageBox),
    SEAM(ConnectionEvents, DrawFrame),
    SEAM(ConnectionEvents, SwitchShard),
    SEAM(ConnectionEvents, NetworkConnectionPass),
    SEAM(ConnectionEvents, PollChatSocket),
    SEAM(WorldEntryServices, SetSkillGumpRequested),
    SEAM(WorldEntryServices, ClearObjectPropertyCache),
    SEAM(WorldEntryServices, LoadMacros),
    SEAM(WorldEntryServices, SetSoundVolume),
    SEAM(WorldEntryServices, SetCircleCentre),
    SEAM(WorldEntryServices, LayoutGameAreaEdges),
    SEAM(WorldEntryServices, DesktopSetWindowSize),
    SEAM(ApplicationServices, InGame),
    SEAM(ApplicationServices, RefreshPlayerSerial),
    SEAM(ApplicationServices, RequestedWarMode),
    SEAM(ApplicationServices, PlayerInWarMode),
    SEAM(ApplicationServices, SetWarMode),
    SEAM(ApplicationServices, Targeting),
    SEAM(ApplicationServices, SendTargetCancel),
    SEAM(ApplicationServices, SetCursorType),
    SEAM(ApplicationServices, ServerConfigInUse),
    SEAM(ApplicationServices, ServerConfigPoll),
    SEAM(SpellbookServices, RequestOpenSpellbook),
    SEAM(HouseDesignKeys, DesigningHouse),
    SEAM(HouseDesignKeys, EndHouseDesign),
    SEAM(ObjectStepServices, ObjectAgeing),
    SEAM(ObjectStepServices, UpdateRangeStep),
    SEAM(ObjectStepServices, AbilitiesUpdate),
    SEAM(WeatherStepServices, WeatherUpdate),
    SEAM(WeatherStepServices, EndWeather),
    SEAM(MessageWindowServices, MessageWindow),
    SEAM(SocketServices, PollSockets),
    SEAM(SocketServices, SocketsToWatch),
    SEAM(SocketServices, KeepAliveWanted),
    SEAM(SocketServices, SendKeepAlivePacket),
    SEAM(SocketServices, DestroySockets),
    SEAM(PreviewServices, DeletePreviewAndChatSocket),
    SEAM(LanguageServices, TranslationUpdate),
    SEAM(LanguageServices, TranslationLinked),
    SEAM(LanguageServices, FreeLanguageSections),
    SEAM(ContextHelpServices, ContextHelp),
    SEAM(ContextHelpServices, ItemPropUpdate),
    SEAM(SoundLoopServices, SoundUpdate),
    SEAM(SoundLoopServices, AmbientFading),
    SEAM(SoundLoopServices, SoundEnabled),
    SEAM(SoundLoopServices, SetSoundEnabled),
    SEAM(MusicLoopServices, MusicUpdate),
    SEAM(MusicLoopServices, MusicEnabled),
    SEAM(MusicLoopServices, SetMusicEnabled),
    SEAM(MusicLoopServices, MusicNotices),
    SEAM(LogoMovieServices, OpenLogoMovie),
    SEAM(MovieServices, MoviePlaying),
    SEAM(MovieServices, CloseMovie),
    SEAM(AutomationLoopServices, AutomationFrame),
    SEAM(AutomationLoopServices, AutomationLoaded),
    SEAM(FrameRenderServices, RenderFrame),
    SEAM(RedrawRequestServices, RequestFullRedraw),
    SEAM(MovementStepServices, UpdateMovement),
    SEAM(WalkStepServices, StepAlongPath),
    SEAM(WalkStepServices, WalkStep),
    SEAM(WalkStepServices, RequestWalk),
    SEAM(MacroServices, FindMacro),
    SEAM(MacroServices, RunMacro),
    SEAM(MacroServices, MacroStep),
    SEAM(MacroServices, MacroDelayStep),
    SEAM(OptionsWindowServices, SaveOptions),
    SEAM(OptionsWindowServices, RawKeyToFocusedEntry),
    SEAM(QuitServices, QuitGame),
    SEAM(SpeechOutServices, SpeakText),
    SEAM(SpeechOutServices, SpeakUnicode),
    SEAM(SpeechOutServices, SystemMessage),
    SEAM(SpeechOutServices, CloseJournal),
    SEAM(DesktopWindowServices, SaveDesktop),
    SEAM(DesktopWindowServices, StatusRequestsDone),
    SEAM(DesktopWindowServices, ProcessStatusRequests),
    SEAM(DesktopWindowServices, OpenGump),
    SEAM(SpeechLineServices, HasSpeechLine),
    SEAM(SpeechLineServices, SpeechLineKeyDown),
    SEAM(SpeechLineServices, SpeechLineChar),
    SEAM(SpeechLineServices, PromptPending),
    SEAM(SpeechLineServices, SendPromptResponse),
    SEAM(SpeechLineServices, SendHelpRequest),
    SEAM(SpeechLineServices, DeletePlayerAndSpeechLine),
    SEAM(MessengerWebServices, OpenMessengerWeb),
    SEAM(MouseStepServices, MouseUpdate),
    SEAM(MouseServices, LButtonDown),
    SEAM(MouseServices, LButtonUp),
    SEAM(MouseServices, RButtonDown),
    SEAM(MouseServices, RButtonUp),
    SEAM(MouseServices, DrawSoftwareCursor),
    SEAM(MouseServices, RestoreSoftwareCursor),
    SEAM(SoftwareCursorServices, SoftwareCursorState),
    SEAM(SoftwareCursorServices, MoveSoftwareCursor),
    SEAM(WindowListServices, GumpUpdate),
    SEAM(WindowListServices, WindowsRestAt),
    SEAM(WindowListServices, DrawAllGumps),
    SEAM(WindowListServices, ComposeFrame),
    SEAM(WindowListServices, ResetDrawSurface),
    SEAM(WindowListServices, HasFocusedGump),
    SEAM(WindowListServices, FocusedGumpKey),
    SEAM(WindowListServices, FocusedGumpText),
    SEAM(WindowListServices, FocusedGumpIsOneLineText),
};

#undef SEAM

}  // namespace

bool CanListSeams() { return true; }

std::vector<std::string> SeamsAtDefault() {
  std::vector<std::string> names;
  for (const SlotSeam& seam : kSlotSeams)
    if (seam.atDefault()) names.push_back(seam.name);
  const OpenGumpSeams& openers = GumpOpeners();
#define OPENER(name) \
  if (!openers.name) names.push_back("OpenGumpSeams::" #name);
  OPENER(statusGump) OPENER(paperdoll) OPENER(shop) OPENER(options) OPENER(abilityBook)
#undef OPENER
  return names;
}

#else

bool CanListSeams() { return false; }
std::vector<std::string> SeamsAtDefault() { return {}; }

#endif

}  // namespace test
