// The table of seams. A service slot's operation is at its default when the
// installed object's function for it is the interface's own; the function is
// taken from a bound pointer to member, which only GCC can turn into an
// address (its pmf-conversions extension). The table is held to what the
// headers declare (DeclaredSeams), so a slot or an operation added there
// without a row here fails the seam test.
#include "app/SeamTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app/Metrics.h"
#include "app/ServerConfigFiles.h"
#include "audio/AudioServices.h"
#include "audio/MusicServices.h"
#include "audio/SoundServices.h"
#include "automation/AutomationServices.h"
#include "comm/CommServices.h"
#include "comm/ContextHelp.h"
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
#include "options/OptionServices.h"
#include "render/DrawManager.h"
#include "render/MobileDrawServices.h"
#include "render/RenderServices.h"
#include "windows/ObjectPropertyServices.h"
#include "windows/PaperdollGump.h"
#include "windows/SkillStore.h"
#include "windows/WindowServices.h"
#include "windows/WorldEntryServices.h"
#include "world/Abilities.h"
#include "world/Spells.h"
#include "world/WorldServices.h"
#include "app/EntryLinks.h"
#include "comm/ChatProtocol.h"
#include "comm/GMChatGump.h"
#include "comm/MessengerDesktop.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "house/HouseDesignManager.h"
#include "menus/SpellbookWindows.h"
#include "menus/TradeWindows.h"
#include "net/TradePackets.h"
#include "windows/CharacterWindows.h"
#include "world/TileData.h"
#include "world/WorldObjectServices.h"
#include "menus/ObjectMenuServices.h"
#include "net/CombatServices.h"
#include "render/ObjectRenderServices.h"
#include "windows/ObjectWindowServices.h"
#include "world/WorldSteps.h"

namespace test {

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpmf-conversions"

namespace {

// Answers for one operation without ever calling it, so an operation that sends or deletes
// something can be tested freely. The comparison is by function address, so an override counts as
// replaced even if its body does just what the interface's does. When the operation is inherited,
// the reference is what Interface itself would run, not what the base class that first declared it
// would.
template <class Interface, class Method>
bool AtDefault(Method method) {
  // The slot is read on each call, so the answer describes the object installed at that moment and
  // may change once another is installed.
  Interface& installed = ServiceSlot<Interface>::Get();
  // The reference object must be a real Interface, which is why an interface in the table needs a
  // default constructor and a body for each virtual function: an abstract one would not compile
  // here. Being static, it is built on the first call and then shared by the operations of that
  // interface that have the same signature.
  static Interface plain;
  // Binding the member pointer to an object resolves the virtual call as a real call would, so
  // each cast yields the address of the function that object would run. Equal addresses mean the
  // installed class has not overridden the operation.
  return reinterpret_cast<void*>(installed.*method) == reinterpret_cast<void*>(plain.*method);
}

// One row of the table. It holds only a literal and a plain function pointer, so operations of
// unrelated interfaces and signatures fit in one array.
struct SlotSeam {
  // A string literal, so the pointer stays valid for the whole run. The text has the form
  // Interface::Operation, the same form DeclaredSeams builds from the headers, and the two lists
  // can only be matched while both keep it.
  const char* name;
  // Takes no argument because the interface and the member pointer are fixed in the lambda that
  // SEAM writes; the installed object is looked up when this is called, not when the table is
  // built.
  bool (*atDefault)();
};

// Builds the name and the check from the same two tokens, so they cannot drift apart:
// SEAM(AudioServices, PlaySound) gives the name "AudioServices::PlaySound" and a check on
// &AudioServices::PlaySound. A misspelt operation fails to compile. So does an overloaded one,
// since the type of Method could not be deduced from its address. The lambda captures nothing,
// which is what lets it convert to the plain function pointer in SlotSeam.
#define SEAM(Interface, Operation) \
  SlotSeam { #Interface "::" #Operation, [] { return AtDefault<Interface>(&Interface::Operation); } }

// The rows are read in order and nothing is sorted or merged, so a row entered twice would be
// reported twice. The rows of one interface need not stand together: those of HouseDesignServices
// and OptionsWindowServices are in several places. The interface in the name matters, since
// operations such as CloseItemDrag occur under more than one interface. To add a row, include the
// header that defines the interface, because SEAM needs its full definition.
const SlotSeam kSlotSeams[] = {
    SEAM(MetricsServices, SendMetricsIfDue),
    SEAM(MetricsServices, TakeMetricsFlag),
    SEAM(MetricsServices, BuildMetricsPacket),
    SEAM(ConfigFileOwners, LoadSkillGroups),
    SEAM(AudioServices, SetAmbientSound),
    SEAM(AudioServices, PlaySound),
    SEAM(AudioServices, PlaySoundAt),
    SEAM(AudioServices, PlaySoundIfEnabled),
    SEAM(AudioServices, PlayServerSong),
    SEAM(AudioServices, SetSoundVolume),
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
    SEAM(MobileDrawServices, HighlightedUnderPointer),
    SEAM(MobileDrawServices, CurrentOpponent),
    SEAM(MobileDrawServices, InShardSerialSet),
    SEAM(MobileDrawServices, HelpQueueCustomer),
    SEAM(MobileDrawServices, IsLayerHidden),
    SEAM(HouseDrawServices, DesignActive),
    SEAM(HouseDrawServices, DesignHue),
    SEAM(HouseDrawServices, DesignerHides),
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
    SEAM(WindowServices, HighlightedObject),
    SEAM(WindowServices, RedrawPlayerStatusBars),
    SEAM(WindowServices, SetPaperdollWarButton),
    SEAM(WindowServices, OpenCentredBarkText),
    SEAM(AbilityWindowServices, RefreshAbilityWindows),
    SEAM(GumpWalkServices, IsPointerNearCentre),
    SEAM(GumpWalkServices, RepositionBarks),
    SEAM(ObjectGumpServices, OpenStackSplit),
    SEAM(ObjectGumpServices, CreateDragGump),
    SEAM(ObjectGumpServices, CloseDragGump),
    SEAM(ObjectGumpServices, FindGumpForObject),
    SEAM(ObjectGumpServices, BringToFront),
    SEAM(HouseWalkServices, IsDesignActive),
    SEAM(HouseWalkServices, HideUpperFloors),
    SEAM(HouseWalkServices, RebuildHouseComponents),
    SEAM(ContainerWalkServices, CloseBankBox),
    SEAM(ContainerWalkServices, DeleteUnreachableContainers),
    SEAM(RenderWalkServices, ShiftWeatherParticles),
    SEAM(RenderWalkServices, DeleteWeatherParticles),
    SEAM(RenderWalkServices, ShiftEffects),
    SEAM(RenderWalkServices, ComputeRoofZ),
    SEAM(RenderWalkServices, DirtyCarriedLights),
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
    SEAM(WorldEntryServices, LayoutGameAreaEdges),
    SEAM(WorldEntryServices, DesktopSetWindowSize),
    SEAM(ApplicationServices, InGame),
    SEAM(ApplicationServices, RefreshPlayerSerial),
    SEAM(ApplicationServices, RequestedWarMode),
    SEAM(ApplicationServices, SetWarMode),
    SEAM(ApplicationServices, Targeting),
    SEAM(ApplicationServices, SendTargetCancel),
    SEAM(ApplicationServices, ServerConfigInUse),
    SEAM(ApplicationServices, ServerConfigPoll),
    SEAM(SpellbookServices, RequestOpenSpellbook),
    SEAM(HouseDesignServices, DesigningHouse),
    SEAM(HouseDesignServices, EndHouseDesign),
    SEAM(ObjectStepServices, ObjectAgeing),
    SEAM(ObjectStepServices, UpdateRangeStep),
    SEAM(ObjectStepServices, AbilitiesUpdate),
    SEAM(WeatherStepServices, WeatherUpdate),
    SEAM(WeatherStepServices, EndWeather),
    SEAM(SocketServices, PollSockets),
    SEAM(SocketServices, SocketsToWatch),
    SEAM(SocketServices, KeepAliveWanted),
    SEAM(SocketServices, SendKeepAlivePacket),
    SEAM(SocketServices, DestroySockets),
    SEAM(MouseStepServices, StepRestsAt),
    SEAM(LanguageServices, TranslationUpdate),
    SEAM(LanguageServices, TranslationLinked),
    SEAM(LanguageServices, FreeLanguageSections),
    SEAM(ContextHelpServices, ContextHelp),
    SEAM(PropertyCacheServices, ItemPropUpdate),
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
    SEAM(MouseServices, PointerOverWorldView),
    SEAM(MouseServices, HotspotPosition),
    SEAM(MouseServices, ObjectOffsetAt),
    SEAM(WindowListServices, GumpUpdate),
    SEAM(WindowListServices, WindowsRestAt),
    SEAM(WindowListServices, DrawAllGumps),
    SEAM(WindowListServices, ComposeFrame),
    SEAM(WindowListServices, ResetDrawSurface),
    SEAM(WindowListServices, HasFocusedGump),
    SEAM(WindowListServices, FocusedGumpKey),
    SEAM(WindowListServices, FocusedGumpText),
    SEAM(WindowListServices, FocusedGumpIsOneLineText),
    SEAM(WindowListServices, MessageWindow),
    SEAM(AutomationServices, HandRequest),
    SEAM(CommServices, GMChatQueueCommandW),
    SEAM(HouseDesignServices, DesignTargetCallback),
    SEAM(HouseWindowServices, OpenWindow),
    SEAM(HouseWindowServices, WindowOpen),
    SEAM(HouseWindowServices, RebuildWindow),
    SEAM(HouseWindowServices, DeleteWindow),
    SEAM(TradePacketServices, OpenSellShop),
    SEAM(TradePacketServices, OpenTrade),
    SEAM(TradePacketServices, CloseTrade),
    SEAM(TradePacketServices, UpdateTrade),
    SEAM(TradePacketServices, PlayerGold),
    SEAM(CharacterWindowOpeners, OpenStatusGump),
    SEAM(CharacterWindowOpeners, OpenPaperdoll),
    SEAM(ShopWindowServices, OpenShop),
    SEAM(ShopWindowServices, RedrawShops),
    SEAM(ShopWindowServices, ShopListsSerial),
    SEAM(OptionsWindowServices, OpenOptions),
    SEAM(SpellbookWindowServices, OpenAbilityBook),
    SEAM(SpellbookWindowServices, RestoreRecord),
    SEAM(SpellbookWindowServices, DescribeWindow),
    SEAM(SpellbookWindowServices, UnopenedRecord),
    SEAM(ChatDesktopRecords, RestoreRecord),
    SEAM(ChatDesktopRecords, DescribeWindow),
    SEAM(ChatDesktopRecords, UnopenedRecord),
    SEAM(GMChatDesktopRecords, RestoreRecord),
    SEAM(GMChatDesktopRecords, DescribeWindow),
    SEAM(GMChatDesktopRecords, UnopenedRecord),
    SEAM(MessengerDesktopRecords, RestoreRecord),
    SEAM(MessengerDesktopRecords, DescribeWindow),
    SEAM(MessengerDesktopRecords, UnopenedRecord),
    SEAM(PointerPickServices, ObjectSerialAt),
    SEAM(TileDataRewrites, RelinkByGraphic),
    SEAM(TileDataRewrites, InvalidateLandById),
    SEAM(TileDataRewrites, RebuildLightAndAnimatedLists),
    SEAM(WorldObjectServices, TreeCanopies),
    SEAM(WorldObjectServices, CurrentSeason),
    SEAM(WorldObjectServices, SeasonStaticGraphic),
    SEAM(WorldObjectServices, DirtyLightArea),
    SEAM(WorldObjectServices, LandCornerHeights),
    SEAM(WorldObjectServices, IsLandHidden),
    SEAM(WorldObjectServices, LocalisedString),
    SEAM(ObjectWindowServices, CloseGump),
    SEAM(ObjectWindowServices, DetachGump),
    SEAM(ObjectWindowServices, IsStatusBar),
    SEAM(ObjectWindowServices, CloseWindowsOf),
    SEAM(ObjectWindowServices, RedrawPaperdolls),
    SEAM(ObjectWindowServices, RedrawStatusBars),
    SEAM(ObjectWindowServices, RedrawContainerItem),
    SEAM(ObjectWindowServices, RedrawContainerWindow),
    SEAM(ObjectWindowServices, ForgetContainerItem),
    SEAM(ObjectWindowServices, CloseContainerWindow),
    SEAM(ObjectWindowServices, OpenContainerWindow),
    SEAM(ObjectWindowServices, IsPartyMember),
    SEAM(ObjectWindowServices, RebuildRadar),
    SEAM(ObjectWindowServices, NewBark),
    SEAM(ObjectWindowServices, DeleteBark),
    SEAM(ObjectWindowServices, NextBark),
    SEAM(ObjectWindowServices, IsBarkKept),
    SEAM(ObjectWindowServices, AddUnicodeBark),
    SEAM(ObjectWindowServices, DescribeBark),
    SEAM(ObjectWindowServices, RestoreBark),
    SEAM(ObjectWindowServices, RestackBarks),
    SEAM(ObjectMenuServices, IsBulletinLine),
    SEAM(ObjectMenuServices, RemoveBulletinLine),
    SEAM(ObjectMenuServices, VendorStockChanged),
    SEAM(ObjectMenuServices, CancelTrade),
    SEAM(ObjectMenuServices, RefreshSpellbookWindow),
    SEAM(ObjectRenderServices, StopAction),
    SEAM(ObjectRenderServices, DeleteAttachedEffects),
    SEAM(ObjectRenderServices, DeleteEffectsAimedAt),
    SEAM(ObjectRenderServices, MountItemToBody),
    SEAM(ActionListServices, AnimationStart),
    SEAM(ActionListServices, AnimationStop),
    SEAM(ActionListServices, RecordAction),
    SEAM(WorldViewServices, PickDrawItemAtScreenPoint),
    SEAM(WorldViewServices, ClearHighlightedObject),
    SEAM(WorldViewServices, ClearBackBufferRows),
    SEAM(WorldViewServices, DeleteAllGraphicalEffects),
    SEAM(CombatServices, AttackTarget),
    SEAM(CombatServices, ClearAttackTarget),
};

#undef SEAM

}  // namespace

// Lets a caller tell an empty result of SeamsAtDefault that means "all replaced" from one that
// means "this compiler cannot look". Check it before drawing anything from the two lists below.
bool CanListSeams() { return true; }

// Takes a snapshot of the slots as they are now. Call it after the services to be judged have been
// installed, since whatever is installed later is not seen.
std::vector<std::string> SeamsAtDefault() {
  std::vector<std::string> names;
  // Each check reads its own slot and keeps nothing between rows, so the names come out in table
  // order.
  for (const SlotSeam& seam : kSlotSeams)
    if (seam.atDefault()) names.push_back(seam.name);
  return names;
}

// Gives every row whether or not its slot has been filled, and touches no slot, so it can be
// called before any service is installed. This is the list to hold against DeclaredSeams.
std::vector<std::string> ListedSeams() {
  std::vector<std::string> names;
  for (const SlotSeam& seam : kSlotSeams) names.push_back(seam.name);
  return names;
}

#else

// Clang defines __GNUC__ as well, so the condition above rules it out by name and it lands here
// with the other compilers. The three functions still exist, so callers build and link everywhere
// and can ask this one first.
bool CanListSeams() { return false; }
// Empty here says nothing about the slots; it must not be read as every operation having been
// replaced.
std::vector<std::string> SeamsAtDefault() { return {}; }
// Kept empty to go with the missing table. Comparing it with DeclaredSeams, which works on every
// compiler, would report each declared operation as unlisted.
std::vector<std::string> ListedSeams() { return {}; }

#endif

namespace {

// The cast is needed because isalnum is undefined for negative values, and a plain char may be
// negative for bytes above 127, such as those of accented letters in a header's comments. This
// helper and the ones after it stand outside the compiler condition because reading headers as
// text needs no extension.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The class's body from `class Name`'s opening brace to its closing one,
// and the base it names after `: public`; false when the text holds no
// definition of the class.
bool FindClass(const std::string& text, const std::string& name, std::string* body, std::string* base) {
  // The match is on text, with exactly one space after the keyword, so an interface declared as a
  // struct or with other spacing is not found.
  const std::string head = "class " + name;
  // A match may be only a forward declaration or the start of a longer name, so the search goes on
  // from the next character until a real definition turns up. The first definition in the text
  // wins.
  for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
    const size_t after = at + head.size();
    // Refuses a longer name that merely begins with the wanted one: looking for "MouseStep" in
    // "class MouseStepServices", the next character is 'S', so the match is passed over.
    if (after < text.size() && IsNameChar(text[after])) continue;
    // Whichever comes first decides what was found: a semicolon means a forward declaration such
    // as "class CommServices;", a brace means a definition. The outputs are written only past this
    // test, so they keep their old values when the function returns false.
    const size_t open = text.find_first_of("{;", after);
    if (open == std::string::npos || text[open] != '{') continue;
    // The text between the name and the brace, for example " : public NetServices ". It is empty
    // or blank for a class with no base, and base then ends up as an empty string, which is what
    // stops the climb in DeclaredSeams.
    const std::string between = text.substr(after, open - after);
    const size_t pub = between.find("public ");
    *base = "";
    // The 7 is the length of "public ", so copying starts at the base's first letter and ends at
    // the first character that cannot be part of a name. Only the first public base is taken; the
    // climb in DeclaredSeams follows a single line of inheritance.
    if (pub != std::string::npos) {
      for (size_t i = pub + 7; i < between.size() && IsNameChar(between[i]); ++i) *base += between[i];
    }
    // The opening brace is already counted, so the depth falls to zero at the brace that matches
    // it and not at the end of an inline function body within the class.
    int depth = 1;
    size_t end = open + 1;
    // The loop steps once more after the closing brace, leaving end one past it, so the length of
    // the body is end - open - 2. For "{a}" with open at 0, end stops at 3 and the body is the 1
    // character at position 1.
    for (; end < text.size() && depth > 0; ++end) depth += text[end] == '{' ? 1 : text[end] == '}' ? -1 : 0;
    *body = text.substr(open + 1, end - open - 2);
    return true;
  }
  return false;
}

// The name that ends right before `end` in the text.
std::string NameBefore(const std::string& text, size_t end) {
  // Walks backwards from end, which is itself not part of the name. The result is empty when the
  // character just before end is no name character, or when end is 0; Operations relies on that to
  // pass over a parenthesis that follows no name.
  size_t begin = end;
  while (begin > 0 && IsNameChar(text[begin - 1])) --begin;
  return text.substr(begin, end - begin);
}

// The names of the virtual operations a class body declares, the
// destructor left out: the first name that a parenthesis follows directly.
std::vector<std::string> Operations(const std::string& body) {
  // Only functions with the word virtual are gathered. An override marked with override alone is
  // not listed for the derived class, and its name comes from the base's body instead, so it is
  // not counted twice when DeclaredSeams joins the two.
  std::vector<std::string> names;
  for (size_t at = body.find("virtual "); at != std::string::npos; at = body.find("virtual ", at + 1)) {
    // The 8 is the length of "virtual ". Cutting at the first semicolon or brace keeps inline
    // bodies out, so calls made inside a body are not taken for operations: "virtual bool InGame()
    // { return Check(); }" leaves "bool InGame() ".
    const std::string declaration = body.substr(at + 8, body.find_first_of(";{", at) - at - 8);
    if (declaration.find('~') != std::string::npos) continue;
    std::string name;
    // The first parenthesis need not belong to the parameter list. In "void (*Handler())(int)" a
    // space stands before the first one, so the name is empty and the loop moves on to the second,
    // which gives "Handler". The loop stops at the first name found, so parameters are never
    // reached.
    for (size_t paren = declaration.find('('); paren != std::string::npos && name.empty();
         paren = declaration.find('(', paren + 1))
      name = NameBefore(declaration, paren);
    // Overloads share a name and so give one entry, the first one met keeping its place. The
    // linear search is cheap enough for the few operations a class body holds.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

// The interfaces of `using X = ServiceSlot<Interface>;` lines in the text.
std::vector<std::string> SlotInterfaces(const std::string& text) {
  // Finds slots by the way their aliases are written, so a slot reached without such an alias
  // stays out of DeclaredSeams. The order follows the text and repeats are kept.
  std::vector<std::string> interfaces;
  const std::string open = "= ServiceSlot<";
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    // On the first line rfind finds no line break and returns npos; adding 1 wraps that to 0, the
    // start of the text, so no special case is needed.
    const size_t line = text.rfind('\n', at) + 1;
    const size_t close = text.find(">;", at);
    // The alias must begin at the very start of its line, so an indented one, or one quoted in a
    // comment, is not taken. The search then carries on with the next match.
    if (text.compare(line, 6, "using ") != 0 || close == std::string::npos) continue;
    // Takes what stands between the angle brackets: "using Audio = ServiceSlot<AudioServices>;"
    // gives "AudioServices". The text is used as it stands, so it must be spelt just as in the
    // class definition for FindClass to match it.
    interfaces.push_back(text.substr(at + open.size(), close - at - open.size()));
  }
  return interfaces;
}

}  // namespace

// Works in two passes: first it loads every header and notes the slots, then it looks up each
// interface and its bases. The passes cannot be merged, because a class may be defined in a header
// read later than the one that names it. Pass a valid string that is empty: it is left alone when
// all goes well, so any text in it afterwards tells of a failure.
std::vector<std::string> DeclaredSeams(std::string* fault) {
  namespace fs = std::filesystem;
  // Holds the full text of the headers so that each can be searched again for every class. A map
  // keeps them in path order, so if two headers defined a class of the same name, the same one
  // would be picked on every run.
  std::map<std::string, std::string> headers;   // path, text
  std::vector<std::string> slots;
  // Both source trees are needed, as an interface in one may be bound to a slot or derive from a
  // class in the other. Headers outside these two folders are not seen.
  for (const char* folder : {"client/src/shared/base", "cshared/src/shared/base"}) {
    const fs::path root = fs::path(KO_SOURCE_DIR) / folder;
    // Tested first because the recursive iterator throws when its folder does not exist. Giving up
    // with a message is better than a short list, which would look as if fewer seams had been
    // declared.
    if (!fs::is_directory(root)) {
      *fault = "no source folder " + root.string();
      return {};
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      // The extension must be exactly ".h"; source files are passed over, so a slot alias written
      // in one is not counted.
      if (entry.path().extension() != ".h") continue;
      std::ifstream in(entry.path());
      // The extra parentheses around the first iterator matter: without them the line would
      // declare a function named text instead of building a string from the stream.
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Must come before the next statement, which moves the text into the map and leaves nothing
      // dependable to search.
      for (const std::string& interface : SlotInterfaces(text)) slots.push_back(interface);
      headers[entry.path().string()] = std::move(text);
    }
  }
  std::vector<std::string> seams;
  for (const std::string& interface : slots) {
    std::vector<std::string> operations;
    // Climbs from the slot's interface to its base, then to that one's base, until a class names
    // none. Inherited operations can be replaced through the slot as well, so they need rows too.
    for (std::string cls = interface; !cls.empty();) {
      std::string body, base;
      bool found = false;
      // Stops at the first header that defines the class, with body and base filled from it. Both
      // are declared anew for each class, so nothing is carried over from the step before.
      for (const auto& [path, text] : headers)
        if ((found = FindClass(text, cls, &body, &base))) break;
      // Messages are added up, one per line, so a single run names every missing class. The
      // operations gathered so far are still reported below, which makes the result incomplete
      // whenever this message appears.
      if (!found) {
        *fault += "no definition of " + cls + "\n";
        break;
      }
      std::vector<std::string> own = Operations(body);
      // Puts the base's operations ahead of those already gathered: with C in the interface and A
      // and B in its base, the list goes from C to A, B, C.
      operations.insert(operations.begin(), own.begin(), own.end());
      cls = base;
    }
    // The prefix is the interface the slot holds, even for an operation that a base declares. That
    // matches SEAM, whose rows name the slot's interface, so an inherited operation is listed once
    // for each slot that offers it.
    for (const std::string& operation : operations) seams.push_back(interface + "::" + operation);
  }
  // The order follows the directory walk, which the standard leaves open, and not the rows of the
  // table. Compare it with ListedSeams by content, not position by position.
  return seams;
}

}  // namespace test
