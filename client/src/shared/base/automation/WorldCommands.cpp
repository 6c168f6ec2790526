// The automation commands that walk and read the world's objects, change
// the client's own model of them, and make the player act.
//
// A handle names a world object through its token; a command refuses a
// token that names no live object of the class it works on (a mobile for
// the war flag, the death test and the layers, an object with a serial for
// what only those have, an item, not a mobile, to put into a container or
// a layer), as it refuses a broken handle rule. Links are
// answered as the tokens of the objects they lead to, 0 at the ends.
#include "automation/WorldCommands.h"

#include <cstring>
#include <optional>
#include <tuple>

#include "app/App.h"
#include "automation/CommandForm.h"
#include "comm/Speech.h"
#include "render/DrawItem.h"
#include "windows/BarkGump.h"
#include "windows/PaperdollGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/Targeting.h"
#include "world/TileData.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace automation {

namespace {

// The texts the world commands hand out, one copy each per object.
enum TextPurpose : int { kTileName = 1, kObjectName = 2 };

// A gone object, like none, has the handle 0.
uint32_t Handle(const CDrawItem* item) { return uint32_t(ObjectHandle(item)); }

uint32_t Truth(bool b) { return b ? 1 : 0; }

// A value command on a world object of class T with arguments Args: `get`
// answers the value, or nothing to refuse the request.
template <class T, class Value, class... Args, class Get>
void ObjectValue(XdrStream* s, Form form, Get get) {
  Head head;
  std::tuple<Args...> args;
  const bool read = std::apply([&](Args&... a) { return ReadRequest(*s, head, a...); }, args);
  T* object = read ? WorldObjectOf<T>(head.handle) : nullptr;
  if (!object) return Refuse(*s);
  const std::optional<Value> value = std::apply([&](Args&... a) { return get(object, a...); }, args);
  if (!value) return Refuse(*s);
  AnswerValue(*s, head, form, *value);
}

// An action on a world object of class T: `ready` tells whether the
// arguments are ones the action takes, `act` runs after the status.
template <class T, class... Args, class Ready, class Act>
void ObjectAction(XdrStream* s, Ready ready, Act act) {
  Head head;
  std::tuple<Args...> args;
  const bool read = std::apply([&](Args&... a) { return ReadRequest(*s, head, a...); }, args);
  T* object = read ? WorldObjectOf<T>(head.handle) : nullptr;
  if (!object || !std::apply([&](Args&... a) { return ready(object, a...); }, args)) return Refuse(*s);
  Accept(*s);
  std::apply([&](Args&... a) { act(object, a...); }, args);
}

template <class T, class Act>
void ObjectAction(XdrStream* s, Act act) {
  ObjectAction<T>(s, [](T*) { return true; }, act);
}

// A global command (handle 0) with arguments Args.
template <class Value, class... Args, class Get>
void GlobalValue(XdrStream* s, Form form, Get get) {
  Head head;
  std::tuple<Args...> args;
  const bool read = std::apply([&](Args&... a) { return ReadRequest(*s, head, a...); }, args);
  if (!read || head.handle != 0) return Refuse(*s);
  const std::optional<Value> value = std::apply([&](Args&... a) { return get(a...); }, args);
  if (!value) return Refuse(*s);
  AnswerValue(*s, head, form, *value);
}

template <class... Args, class Ready, class Act>
void GlobalAction(XdrStream* s, Ready ready, Act act) {
  Head head;
  std::tuple<Args...> args;
  const bool read = std::apply([&](Args&... a) { return ReadRequest(*s, head, a...); }, args);
  if (!read || head.handle != 0 || !std::apply(ready, args)) return Refuse(*s);
  Accept(*s);
  std::apply(act, args);
}

constexpr auto kAlways = [](auto&...) { return true; };

// A yes-or-no test of any world object, answered framed.
template <class Test>
void ObjectTest(XdrStream* s, Test test) {
  ObjectValue<CDrawItem, XdrFlag>(s, Form::kFramed, [test](CDrawItem* o) { return std::optional(XdrFlag(Truth(test(o)))); });
}

// A stored field of an object of class T, answered plainly.
template <class T, class Value, class Field>
void ObjectField(XdrStream* s, Field field) {
  ObjectValue<T, Value>(s, Form::kPlain, [field](T* o) { return std::optional(Value(field(o))); });
}

// Reading.

void Position(XdrStream* s) {
  ObjectField<CDrawItem, XdrPosition>(s, [](CDrawItem* o) { return XdrPositionValue{o->x, o->y, o->z}; });
}
void TileName(XdrStream* s) {
  ObjectValue<CObj, XdrTextHandle>(s, Form::kFramed, [](CObj* o) {
    return std::optional(XdrTextHandle(TextToken(o, kTileName, o->GetName())));
  });
}
void CanReach(XdrStream* s) {
  ObjectValue<CObj, XdrFlag>(s, Form::kFramed,
                             [](CObj* o) { return std::optional(XdrFlag(Truth(CObjectManager::CanReach(o)))); });
}
void OnTile(XdrStream* s) {
  ObjectValue<CDrawItem, XdrFlag, XdrCoord, XdrCoord>(s, Form::kFramed, [](CDrawItem* o, XdrCoord& x, XdrCoord& y) {
    return std::optional(XdrFlag(Truth(o->x == x.Get() && o->y == y.Get())));
  });
}
void IsMobile(XdrStream* s) { ObjectTest(s, [](CDrawItem* o) { return o->IsMobile(); }); }
void IsContainer(XdrStream* s) { ObjectTest(s, [](CDrawItem* o) { return o->IsContainer(); }); }
void IsDropOnScroll(XdrStream* s) { ObjectTest(s, [](CDrawItem* o) { return o->IsDropOnScroll(); }); }
void IsStretchedLand(XdrStream* s) { ObjectTest(s, [](CDrawItem* o) { return o->IsStretchedLand(); }); }
void ScreenX(XdrStream* s) {
  ObjectValue<CDrawItem, XdrInt>(s, Form::kFramed, [](CDrawItem* o) { return std::optional(XdrInt(o->ScreenXOfTile())); });
}
void ScreenY(XdrStream* s) {
  ObjectValue<CDrawItem, XdrInt>(s, Form::kFramed, [](CDrawItem* o) { return std::optional(XdrInt(o->ScreenYOfTile())); });
}
void Graphic(XdrStream* s) { ObjectField<CObj, XdrShort>(s, [](CObj* o) { return o->graphic; }); }
void Amount(XdrStream* s) { ObjectField<CObj, XdrShort>(s, [](CObj* o) { return o->amount; }); }
void Hue(XdrStream* s) { ObjectField<CObj, XdrShort>(s, [](CObj* o) { return o->hue; }); }
// The world list and a container's contents are both linked through these.
void Next(XdrStream* s) { ObjectField<CObj, XdrObjectHandle>(s, [](CObj* o) { return Handle(o->next); }); }
void Prev(XdrStream* s) { ObjectField<CObj, XdrObjectHandle>(s, [](CObj* o) { return Handle(o->prev); }); }
void IsEquipped(XdrStream* s) {
  ObjectValue<CObj, XdrFlag>(s, Form::kFramed, [](CObj* o) { return std::optional(XdrFlag(Truth(o->IsEquipped()))); });
}
// Only objects with a serial lie inside anything: a static answers 0.
void IsInside(XdrStream* s) {
  ObjectValue<CObj, XdrFlag, XdrObjectHandle>(s, Form::kFramed, [](CObj* o, XdrObjectHandle& outer) {
    CObj* container = WorldObjectOf<CObj>(outer.Get());
    if (!container) return std::optional<XdrFlag>();
    auto* inner = dynamic_cast<CDynamicObj*>(o);
    auto* dynamicContainer = dynamic_cast<CDynamicObj*>(container);
    return std::optional(XdrFlag(Truth(inner && dynamicContainer && inner->IsInside(dynamicContainer))));
  });
}
void IsMovable(XdrStream* s) {
  ObjectValue<CObj, XdrFlag>(s, Form::kFramed, [](CObj* o) { return std::optional(XdrFlag(Truth(o->IsMovable()))); });
}
// The screen anchor is asked for and dropped, as the client does: what the
// library should get from it was never settled, so it gets the status.
void ScreenAnchor(XdrStream* s) {
  ObjectAction<CObj, XdrInt, XdrInt>(
      s, [](CObj*, XdrInt&, XdrInt&) { return true; },
      [](CObj* o, XdrInt& x, XdrInt& y) {
        int32_t ax = x.Get(), ay = y.Get();
        if (auto* d = dynamic_cast<CDynamicObj*>(o)) d->GetScreenAnchor(&ax, &ay);
      });
}
void Serial(XdrStream* s) {
  ObjectField<CObj, XdrSerial>(s, [](CObj* o) {
    auto* d = dynamic_cast<CDynamicObj*>(o);
    return d ? d->serial() : 0u;
  });
}
void Parent(XdrStream* s) {
  ObjectField<CObj, XdrObjectHandle>(s, [](CObj* o) {
    auto* d = dynamic_cast<CDynamicObj*>(o);
    return d ? Handle(d->container) : 0u;
  });
}

// An overhead text keeps its display time and the tick it was shown at in
// the places of an object's name and the word after it: these commands
// take both kinds of handle.
struct NamePlace {
  CObj* object = nullptr;
  CBarkGump* bark = nullptr;
};
std::optional<NamePlace> NamePlaceOf(uint32_t token) {
  if (CObj* o = WorldObjectOf<CObj>(token)) return NamePlace{o, nullptr};
  if (auto* bark = dynamic_cast<CBarkGump*>(WindowOf(token))) return NamePlace{nullptr, bark};
  return std::nullopt;
}
uint32_t ObjectNameToken(CObj* o) {
  auto* d = dynamic_cast<CDynamicObj*>(o);
  return d ? TextToken(d, kObjectName, d->name) : 0;
}

template <class Word>
void NamePlaceWord(XdrStream* s, Word word) {
  Head head;
  if (!ReadRequest(*s, head)) return Refuse(*s);
  const std::optional<NamePlace> place = NamePlaceOf(head.handle);
  if (!place) return Refuse(*s);
  AnswerValue(*s, head, Form::kPlain, XdrUInt(word(*place)));
}
void WordAfterName(XdrStream* s) {
  NamePlaceWord(s, [](const NamePlace& p) { return p.bark ? p.bark->displayTime : 0u; });
}
void WordAtName(XdrStream* s) {
  NamePlaceWord(s, [](const NamePlace& p) { return p.bark ? p.bark->creationTime : ObjectNameToken(p.object); });
}
void Name(XdrStream* s) { ObjectField<CObj, XdrTextHandle>(s, ObjectNameToken); }
void FirstInside(XdrStream* s) {
  ObjectField<CObj, XdrObjectHandle>(s, [](CObj* o) {
    auto* c = dynamic_cast<CContainerObj*>(o);
    return c ? Handle(c->contents) : 0u;
  });
}
void WarFlag(XdrStream* s) { ObjectField<CMobile, XdrFlag>(s, [](CMobile* m) { return uint32_t(m->warMode); }); }
void IsDead(XdrStream* s) {
  ObjectValue<CMobile, XdrFlag>(s, Form::kFramed, [](CMobile* m) { return std::optional(XdrFlag(Truth(m->IsDead()))); });
}
void LayerItem(XdrStream* s) {
  ObjectValue<CMobile, XdrObjectHandle, XdrIndex>(s, Form::kFramed, [](CMobile* m, XdrIndex& layer) {
    if (layer.Get() < 0 || layer.Get() >= kMobileLayerCount) return std::optional<XdrObjectHandle>();
    return std::optional(XdrObjectHandle(Handle(m->GetLayer(layer.Get()))));
  });
}
void AlwaysOne(XdrStream* s) {
  GlobalValue<XdrFlag, XdrInt, XdrInt>(s, Form::kFramed, [](XdrInt&, XdrInt&) { return std::optional(XdrFlag(1)); });
}
void IsContainerArt(XdrStream* s) {
  GlobalValue<XdrFlag, XdrShort>(s, Form::kFramed, [](XdrShort& graphic) {
    return std::optional(XdrFlag(Truth(IsContainerGraphic(graphic.Get()))));
  });
}
void IsMapArt(XdrStream* s) {
  GlobalValue<XdrFlag, XdrShort>(s, Form::kFramed, [](XdrShort& graphic) {
    return std::optional(XdrFlag(Truth(IsMapGraphic(graphic.Get()))));
  });
}
void FindBySerial(XdrStream* s) {
  GlobalValue<XdrObjectHandle, XdrSerial>(s, Form::kFramed, [](XdrSerial& serial) {
    return std::optional(XdrObjectHandle(Handle(FindObjectBySerial(serial.Get()))));
  });
}
void FirstObject(XdrStream* s) {
  GlobalValue<XdrObjectHandle>(s, Form::kPlain, [] { return std::optional(XdrObjectHandle(Handle(WorldLists::world.head))); });
}

// Changing the model.

void AddToContainer(XdrStream* s) {
  ObjectAction<CDynamicObj, XdrObjectHandle, XdrPosition>(
      s,
      [](CDynamicObj* o, XdrObjectHandle& into, XdrPosition&) {
        return !o->IsMobile() && WorldObjectOf<CContainerObj>(into.Get()) != nullptr;
      },
      [](CDynamicObj* o, XdrObjectHandle& into, XdrPosition& at) {
        o->AddToContainer(WorldObjectOf<CContainerObj>(into.Get()), at.Get().x, at.Get().y, at.Get().z);
      });
}
void RemoveFromWorld(XdrStream* s) {
  ObjectAction<CDrawItem>(s, [](CDrawItem* o) { o->RemoveFromWorld(); });
}
void EquipOn(XdrStream* s) {
  ObjectAction<CDynamicObj, XdrObjectHandle, XdrIndex>(
      s,
      [](CDynamicObj* o, XdrObjectHandle& mobile, XdrIndex& layer) {
        return !o->IsMobile() && WorldObjectOf<CMobile>(mobile.Get()) != nullptr && layer.Get() >= 0 &&
               layer.Get() < kMobileLayerCount;
      },
      [](CDynamicObj* o, XdrObjectHandle& mobile, XdrIndex& layer) {
        o->EquipOn(WorldObjectOf<CMobile>(mobile.Get()), uint8_t(layer.Get()));
      });
}
// The overhead text answers its own window, which the library reads with
// the name-place commands.
void AddBark(XdrStream* s) {
  Head head;
  XdrText text;
  XdrColor hue;
  XdrInt font;
  XdrWindowHandle owner;
  XdrFlag keep;
  if (!ReadRequest(*s, head, text, hue, font, owner, keep)) return Refuse(*s);
  CObj* object = WorldObjectOf<CObj>(head.handle);
  CGump* ownerWindow = WindowOf(owner.Get());
  if (!object || (owner.Get() != 0 && !ownerWindow)) return Refuse(*s);
  CBarkGump* bark =
      AddObjectBark(object, text.Get() ? text.Get() : "", uint16_t(hue.Get()), uint16_t(font.Get()), keep.Get() != 0, ownerWindow);
  AnswerValue(*s, head, Form::kFramed, XdrWindowHandle(uint32_t(WindowHandle(bark))));
}

// Player actions.

void OpenPaperdoll(XdrStream* s) { GlobalAction(s, kAlways, [] { OpenOwnPaperdoll(); }); }
// The request carries the flag in a byte that is 0 or 1: any other flag
// but -1 (toggle) would go out as a request the server cannot read.
void SetWarMode(XdrStream* s) {
  GlobalAction<XdrInt>(
      s, [](XdrInt& flag) { return flag.Get() >= -1 && flag.Get() <= 1; },
      [](XdrInt& flag) { CApp::SetWarMode(flag.Get()); });
}
void TargetObject(XdrStream* s) {
  GlobalAction<XdrObjectHandle>(
      s, [](XdrObjectHandle& o) { return DrawItemOf(o.Get()) != nullptr; },
      [](XdrObjectHandle& o) { SendTargetObject(DrawItemOf(o.Get())); });
}
void StopTargeting(XdrStream* s) { GlobalAction(s, kAlways, [] { EndTargeting(); }); }
void SendUse(XdrStream* s) {
  ObjectAction<CDynamicObj>(s, [](CDynamicObj* o) { o->RequestUse(); });
}
// The object 62 lifted left the world when it was lifted (the drag window
// stands for it): its token still names it for the drop while it is held.
struct Lifted {
  uint32_t token = 0;
  uint32_t serial = 0;
};
Lifted g_lifted;

void SendDrop(XdrStream* s) {
  Head head;
  XdrSerial container;
  if (!ReadRequest(*s, head, container)) return Refuse(*s);
  uint32_t serial = 0;
  if (auto* o = WorldObjectOf<CDynamicObj>(head.handle))
    serial = o->serial();
  else if (head.handle != 0 && head.handle == g_lifted.token && CObjectManager::held.serial == g_lifted.serial)
    serial = g_lifted.serial;
  else
    return Refuse(*s);
  Accept(*s);
  DropSerialInto(serial, container.Get());
}
// The handle must be given although no object is used.
void UseSkill(XdrStream* s) {
  Head head;
  XdrSkillValue skill;
  // Skills are numbered from 0: a negative one names none the server knows.
  if (!ReadRequest(*s, head, skill) || head.handle == 0 || skill.Get() < 0) return Refuse(*s);
  Accept(*s);
  SendUseSkillRequest(skill.Get());
}
// The length says at most the text: more is not read past its end.
// The speech type goes out in a byte whose two top bits mark the keyword
// form, which the client sets itself: a type beyond the low six bits would
// send a request the server misreads.
constexpr int32_t kLastSpeechType = 0x3F;

void Say(XdrStream* s) {
  GlobalAction<XdrText, XdrLength, XdrInt>(
      s, [](XdrText&, XdrLength&, XdrInt& type) { return type.Get() >= 0 && type.Get() <= kLastSpeechType; },
      [](XdrText& text, XdrLength& length, XdrInt& type) {
        const char* said = text.Get() ? text.Get() : "";
        const uint32_t held = uint32_t(std::strlen(said));
        SendSpeechText(said, length.Get() < held ? length.Get() : held, uint32_t(type.Get()));
      });
}
void Use(XdrStream* s) {
  GlobalAction<XdrObjectHandle>(
      s, [](XdrObjectHandle& o) { return WorldObjectOf<CObj>(o.Get()) != nullptr; },
      [](XdrObjectHandle& o) { UseObject(WorldObjectOf<CObj>(o.Get())); });
}
// Only what the player could lift by hand: a movable item, on the ground,
// in a container or worn by the player, never a mobile (the player's own
// would leave the world with the lift) nor what another wears.
bool LiftableByHand(CDynamicObj* o) {
  if (!o || o->IsMobile() || !o->IsMovable()) return false;
  return !o->IsEquipped() || o->container == WorldLists::player;
}
void PickUp(XdrStream* s) {
  GlobalAction<XdrObjectHandle, XdrShort>(
      s, [](XdrObjectHandle& o, XdrShort&) { return LiftableByHand(WorldObjectOf<CDynamicObj>(o.Get())); },
      [](XdrObjectHandle& o, XdrShort& amount) {
        CDynamicObj* object = WorldObjectOf<CDynamicObj>(o.Get());
        const uint32_t serial = object->serial();
        CObjectManager::GetObject(object, amount.Get());
        if (CObjectManager::held.dragGump && CObjectManager::held.serial == serial) g_lifted = {o.Get(), serial};
      });
}
void WalkStep(XdrStream* s) {
  GlobalAction<XdrDirection, XdrFlag>(
      s, kAlways, [](XdrDirection& direction, XdrFlag& running) { QueueWalkStep(direction.Get(), int32_t(running.Get()), 1); });
}
void CastSpell(XdrStream* s) {
  GlobalAction<XdrInt, XdrSerial>(
      s, kAlways, [](XdrInt& spell, XdrSerial& book) { SendCastSpellRequest(spell.Get(), book.Get(), false); });
}

constexpr CommandHandler kWorldCommands[] = {
    {17, OpenPaperdoll}, {18, SetWarMode},     {19, TargetObject},   {20, StopTargeting},  {22, Position},
    {23, TileName},      {24, AddToContainer}, {25, RemoveFromWorld}, {26, EquipOn},       {27, CanReach},
    {28, OnTile},        {29, AddBark},        {30, IsMobile},       {31, IsContainer},    {32, ScreenX},
    {33, ScreenY},       {34, Graphic},        {35, Amount},         {36, Hue},            {37, Next},
    {38, Prev},          {39, IsDropOnScroll}, {40, IsEquipped},     {41, IsInside},       {42, IsMovable},
    {43, ScreenAnchor},  {44, SendUse},        {45, SendDrop},       {46, Serial},         {47, Parent},
    {48, WordAfterName}, {49, Name},           {50, FirstInside},    {51, WarFlag},        {52, IsDead},
    {53, LayerItem},     {54, UseSkill},       {55, Say},            {61, Use},            {62, PickUp},
    {63, AlwaysOne},     {64, IsContainerArt}, {65, IsMapArt},       {66, FindBySerial},   {67, FirstObject},
    {68, WordAtName},    {69, WordAfterName},  {70, IsStretchedLand}, {147, WalkStep},     {152, CastSpell},
};

}  // namespace

std::span<const CommandHandler> WorldCommands() { return kWorldCommands; }

}  // namespace automation
