// The window commands: the tree of open windows and their geometry, the
// mouse and keyboard operations a player would make on them, the pre-game
// screens, and the element trees of server-described gumps.
//
// A command that needs a window or element of one kind (a book, the
// options window, a list box, a one-line field, the account-login window,
// a generic gump's element) refuses a handle of any other kind as it
// refuses a broken handle rule, and does nothing.
#include <algorithm>
#include <array>
#include <string>

#include "automation/CommandTargets.h"
#include "comm/Speech.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/InputControl.h"
#include "gumps/ListBox.h"
#include "login/AcctLoginGump.h"
#include "login/CreationFlow.h"
#include "login/ElanMapGump.h"
#include "login/MainMenuGump.h"
#include "login/ProfessionGump.h"
#include "login/ServerListGump.h"
#include "menus/BookGump.h"
#include "menus/GenericGump.h"
#include "net/LoginPackets.h"
#include "options/OptionsGump.h"
#include "windows/ContainerGump.h"

namespace automation {
namespace {

CGump* AnyWindow(uint32_t token) { return WindowNamed<CGump>(token); }
GenericGump* ServerGump(uint32_t token) { return WindowNamed<GenericGump>(token); }

GenericGumpElement* Element(uint32_t token) {
  std::optional<LiveObjects::TokenTarget> target = Named(token, {HandleKind::kGumpElement});
  return target ? static_cast<GenericGumpElement*>(const_cast<void*>(target->object)) : nullptr;
}
GenericHtmlElement* HtmlElement(uint32_t token) {
  GenericGumpElement* element = Element(token);
  return element && element->IsHtmlBox() ? static_cast<GenericHtmlElement*>(element) : nullptr;
}

uint32_t Handle(const CGump* window) { return uint32_t(WindowHandle(window)); }
uint32_t Handle(const GenericGumpElement* element) {
  return uint32_t(AutomationHandle(element, HandleKind::kGumpElement));
}

// The list an element stands in: its parent's children, or the top level
// of the generic gump that holds it.
const std::vector<std::unique_ptr<GenericGumpElement>>* SiblingsOf(const GenericGumpElement& element) {
  if (element.parent) return &element.parent->children;
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (!g->IsGenericGump()) continue;
    const auto& top = static_cast<GenericGump*>(g)->Elements();
    for (const auto& e : top)
      if (e.get() == &element) return &top;
  }
  return nullptr;
}

uint32_t NextSibling(const GenericGumpElement& element) {
  const auto* list = SiblingsOf(element);
  if (!list) return 0;
  auto at = std::find_if(list->begin(), list->end(), [&](const auto& e) { return e.get() == &element; });
  return at == list->end() || at + 1 == list->end() ? 0 : Handle((at + 1)->get());
}

// What a text the library reads by handle is the copy of, for one owner.
enum TextPurpose : int { kClassName = 1000, kShardName, kHtmlText };

uint32_t ClassNameToken(const CGump& window) { return TextToken(&window, kClassName, window.className); }

// The shards of the list as the shard list counts them (the list's last
// slot is its end mark).
size_t ShardCount() {
  const ServerList& list = g_LoginValues.servers;
  return list.empty() ? 0 : list.size() - 1;
}

constexpr char kShardOutOfRange[] = "shard number out of range";

void ShardName(XdrStream* s) {
  Head head;
  XdrIndex index;
  if (!ReadRequest(*s, head, index) || head.handle != 0) return Refuse(*s);
  const int32_t n = index.Get();
  const bool inList = n >= 0 && size_t(n) < ShardCount();
  const char* name = inList ? g_LoginValues.servers[size_t(n)].name.c_str() : kShardOutOfRange;
  AnswerValue(*s, head, Form::kFramed, XdrTextHandle(TextToken(nullptr, kShardName, name)));
}

void ShardId(XdrStream* s) {
  Head head;
  XdrIndex index;
  if (!ReadRequest(*s, head, index) || head.handle == 0) return Refuse(*s);
  const int32_t n = index.Get();
  AnswerValue(*s, head, Form::kFramed,
              XdrInt(n >= 0 && size_t(n) < ShardCount() ? int32_t(uint16_t(GetServerIdAt(n))) : 0));
}

// Element fields, each read as stored.
template <int32_t GenericGumpElement::*Field>
void ElementField(XdrStream* s) {
  TargetValue<XdrInt>(s, Form::kPlain, Element, [](GenericGumpElement& e) { return e.*Field; });
}

void ElemParent(XdrStream* s) {
  TargetValue<XdrElementHandle>(s, Form::kPlain, Element, [](GenericGumpElement& e) { return Handle(e.parent); });
}
void ElemFirstChild(XdrStream* s) {
  TargetValue<XdrElementHandle>(s, Form::kPlain, Element, [](GenericGumpElement& e) {
    return e.children.empty() ? 0u : Handle(e.children.front().get());
  });
}
void ElemNext(XdrStream* s) {
  TargetValue<XdrElementHandle>(s, Form::kPlain, Element, NextSibling);
}
// A link the client keeps in every element and never sets.
void ElemLink(XdrStream* s) {
  TargetValue<XdrElementHandle>(s, Form::kPlain, Element, [](GenericGumpElement&) { return 0u; });
}

// A reply button sends the gump's reply with the number given and ends the
// gump; any other element does nothing, and the answer is the same.
void ElemPress(XdrStream* s) {
  TargetAction<GenericGumpElement, XdrId, XdrWindowHandle>(
      s, Element, [](GenericGumpElement& element, const XdrId& button, const XdrWindowHandle& gump) -> Action {
        GenericGump* window = ServerGump(gump.Get());
        if (!window) return {};
        return [&element, window, id = int32_t(button.Get())] { element.PressFromAutomation(id, *window); };
      });
}

void HtmlText(XdrStream* s) {
  TargetValue<XdrTextHandle>(s, Form::kPlain, HtmlElement, [](GenericHtmlElement& e) {
    std::string utf8(e.text.size() * 3 + 1, '\0');
    utf8.resize(size_t(Utf8Encode(utf8.data(), e.text.data(), int(e.text.size()))));
    return TextToken(&e, kHtmlText, utf8.c_str());
  });
}
void HtmlBoxOf(XdrStream* s) {
  TargetValue<XdrWindowHandle>(s, Form::kPlain, HtmlElement, [](GenericHtmlElement& e) {
    return Handle(static_cast<CGump*>(e.box.get()));
  });
}

void GumpDisposable(XdrStream* s) {
  TargetValue<XdrFlag>(s, Form::kPlain, ServerGump, [](GenericGump& g) { return uint32_t(g.disposable); });
}
void GumpFirstElem(XdrStream* s) {
  TargetValue<XdrElementHandle>(s, Form::kPlain, ServerGump, [](GenericGump& g) {
    return g.Elements().empty() ? 0u : Handle(g.Elements().front().get());
  });
}
void PressedElem(XdrStream* s) {
  TargetValue<XdrElementHandle>(s, Form::kPlain, ServerGump, [](GenericGump& g) { return Handle(g.pressed); });
}
void FocusedEntry(XdrStream* s) {
  TargetValue<XdrElementHandle>(s, Form::kPlain, ServerGump, [](GenericGump& g) { return Handle(g.focusedEntry); });
}

// The tree and the geometry.
void GumpX(XdrStream* s) {
  TargetValue<XdrCoord>(s, Form::kFramed, AnyWindow, [](CGump& g) { return g.GetX(); });
}
void GumpY(XdrStream* s) {
  TargetValue<XdrCoord>(s, Form::kFramed, AnyWindow, [](CGump& g) { return g.GetY(); });
}
void GumpClassName(XdrStream* s) {
  TargetValue<XdrTextHandle>(s, Form::kFramed, AnyWindow, ClassNameToken);
}
void GumpClassName2(XdrStream* s) {
  TargetValue<XdrTextHandle>(s, Form::kPlain, AnyWindow, ClassNameToken);
}
template <class Kind>
void IsKind(XdrStream* s) {
  TargetValue<XdrFlag>(s, Form::kFramed, AnyWindow, [](CGump& g) { return uint32_t(dynamic_cast<Kind*>(&g) != nullptr); });
}
void GumpVisible(XdrStream* s) {
  TargetValue<XdrFlag>(s, Form::kPlain, AnyWindow, [](CGump& g) { return uint32_t(g.visible); });
}
template <CGump* CGump::*Link>
void GumpLink(XdrStream* s) {
  TargetValue<XdrWindowHandle>(s, Form::kPlain, AnyWindow, [](CGump& g) { return Handle(g.*Link); });
}
void GumpArt(XdrStream* s) {
  TargetValue<XdrInt>(s, Form::kPlain, AnyWindow, [](CGump& g) { return g.gumpArtId; });
}
void GumpObject(XdrStream* s) {
  TargetValue<XdrObjectHandle>(s, Form::kPlain, AnyWindow,
                               [](CGump& g) { return uint32_t(ObjectHandle(g.object.get())); });
}
void GumpSerial(XdrStream* s) {
  TargetValue<XdrSerial>(s, Form::kPlain, AnyWindow, [](CGump& g) { return g.objectSerial; });
}

void BackMostGump(XdrStream* s) {
  GlobalValue<XdrWindowHandle>(s, Form::kPlain, [] { return Handle(CGumpManager::tail); });
}
void ServerList(XdrStream* s) {
  GlobalValue<XdrWindowHandle>(s, Form::kPlain, [] { return Handle(GetServerListGump()); });
}
void AccountLogin(XdrStream* s) {
  GlobalValue<XdrWindowHandle>(s, Form::kPlain, [] { return Handle(GetAccountLoginGump()); });
}
void ProfessionWindow(XdrStream* s) {
  GlobalValue<XdrWindowHandle>(s, Form::kPlain, [] { return Handle(GetProfessionGump()); });
}

// Acting on windows.
void BringToFront(XdrStream* s) {
  TargetAction<CGump>(s, AnyWindow, [](CGump& g) -> Action { return [&g] { g.BringToFront(false); }; });
}
void MoveTo(XdrStream* s) {
  TargetAction<CGump, XdrCoord, XdrCoord>(s, AnyWindow, [](CGump& g, const XdrCoord& x, const XdrCoord& y) -> Action {
    return [&g, x = x.Get(), y = y.Get()] { g.MoveTo(x, y, true, nullptr, true); };
  });
}
template <void (CGump::*Press)(int32_t, int32_t)>
void MouseAt(XdrStream* s) {
  TargetAction<CGump, XdrCoord, XdrCoord>(s, AnyWindow, [](CGump& g, const XdrCoord& x, const XdrCoord& y) -> Action {
    return [&g, x = x.Get(), y = y.Get()] { (g.*Press)(x, y); };
  });
}
// The main menu's Enter is the account-login window's log-in, which needs
// that window's fields: it is refused there.
void ChildEnter(XdrStream* s) {
  TargetAction<CGump>(s, AnyWindow, [](CGump& g) -> Action {
    if (dynamic_cast<CMainMenuGump*>(&g)) return {};
    return [&g] { g.OnChildEnter(); };
  });
}
void GumpNothing(XdrStream* s) {
  TargetAction<CGump>(s, AnyWindow, [](CGump&) -> Action { return [] {}; });
}
void BookClick(XdrStream* s) {
  TargetAction<CBookGump, XdrCoord, XdrCoord>(
      s, WindowNamed<CBookGump>, [](CBookGump& book, const XdrCoord& x, const XdrCoord& y) -> Action {
        return [&book, x = x.Get(), y = y.Get()] { book.OnClick(x, y); };
      });
}
void CreateChar(XdrStream* s) {
  TargetAction<CElanMapGump>(s, WindowNamed<CElanMapGump>,
                             [](CElanMapGump& map) -> Action { return [&map] { MapCreate(&map); }; });
}
void SelectOptionsTab(XdrStream* s) {
  TargetAction<OptionsGump, XdrIndex>(s, WindowNamed<OptionsGump>, [](OptionsGump& options, const XdrIndex& tab) -> Action {
    return [&options, tab = tab.Get()] { options.SelectTab(tab); };
  });
}
void ListScroll(XdrStream* s) {
  TargetAction<CListBoxControlGump2, XdrDirection>(
      s, WindowNamed<CListBoxControlGump2>, [](CListBoxControlGump2& list, const XdrDirection& d) -> Action {
        return [&list, d = d.Get()] { list.Scroll(d); };
      });
}
void SetInputText(XdrStream* s) {
  TargetAction<CInputControlGump, XdrText>(
      s, WindowNamed<CInputControlGump>, [](CInputControlGump& field, const XdrText& text) -> Action {
        return [&field, value = std::string(text.Get() ? text.Get() : "")] {
          field.SetTextFromAutomation(value.c_str());
        };
      });
}
void SetLoginFields(XdrStream* s) {
  TargetAction<CAcctLoginGump, XdrText, XdrText>(
      s, WindowNamed<CAcctLoginGump>, [](CAcctLoginGump& login, const XdrText& account, const XdrText& password) -> Action {
        return [&login, a = std::string(account.Get() ? account.Get() : ""),
                p = std::string(password.Get() ? password.Get() : "")] {
          login.SetFieldsFromAutomation(a.c_str(), p.c_str());
        };
      });
}
// The list's own pick: the shard's name remembered, LastServerID saved, the
// request sent and the list closed. The second value is not used.
void SelectServer(XdrStream* s) {
  TargetAction<CServerListGump, XdrId, XdrInt>(
      s, WindowNamed<CServerListGump>, [](CServerListGump&, const XdrId& id, const XdrInt&) -> Action {
        return [id = int32_t(id.Get())] { CServerListGump::SelectServer(id); };
      });
}

// OpenGump with the object (0 for none), the gump id, the parent window
// (0 for none) and the two integers unchanged; answers the window.
void OpenGump(XdrStream* s) {
  Head head;
  XdrObjectHandle object;
  XdrId id;
  XdrWindowHandle parent;
  XdrInt first, second;
  if (!ReadRequest(*s, head, object, id, parent, first, second) || head.handle != 0) return Refuse(*s);
  CObj* obj = nullptr;
  if (object.Get() != 0) {
    std::optional<LiveObjects::TokenTarget> target = Named(object.Get(), {HandleKind::kWorldObject});
    if (!target) return Refuse(*s);
    obj = static_cast<CObj*>(const_cast<void*>(target->object));
  }
  CGump* parentWindow = nullptr;
  if (parent.Get() != 0 && !(parentWindow = AnyWindow(parent.Get()))) return Refuse(*s);
  if (head.mode == kModeText || (head.mode == kModeBytes && head.length != 0)) {
    // The window's handle names nothing readable: refused before anything opens.
    return Refuse(*s);
  }
  Accept(*s);
  CGump* window = CGumpManager::OpenGump(obj, int32_t(id.Get()), parentWindow, first.Get() != 0, second.Get() != 0);
  WriteValue(*s, head, Form::kFramed, XdrWindowHandle(Handle(window)));
}

void CloseAllGumps(XdrStream* s) {
  Head head;
  if (!ReadRequest(*s, head) || head.handle != 0) return Refuse(*s);
  Accept(*s);
  CGumpManager::CloseAllGumps();
}

constexpr CommandHandler kWindowCommands[] = {
    {58, ShardName},
    {71, ElemParent},
    {72, ElementField<&GenericGumpElement::page>},
    {73, ElementField<&GenericGumpElement::ownPage>},
    {74, ElementField<&GenericGumpElement::group>},
    {75, ElementField<&GenericGumpElement::x>},
    {76, ElementField<&GenericGumpElement::y>},
    {77, ElementField<&GenericGumpElement::w>},
    {78, ElementField<&GenericGumpElement::h>},
    // A text element keeps its hue where others keep their first art.
    {79, ElementField<&GenericGumpElement::art>},
    {80, ElementField<&GenericGumpElement::secondArt>},
    {81, ElementField<&GenericGumpElement::id>},
    {82, ElemFirstChild},
    {83, ElemNext},
    {84, ElemLink},
    {85, ElementField<&GenericGumpElement::kind>},
    {86, ElemPress},
    {87, BringToFront},
    {88, MoveTo},
    {89, MouseAt<&CGump::OnLButtonDown>},
    {90, MouseAt<&CGump::OnLButtonUp>},
    {91, MouseAt<&CGump::OnRButtonUp>},
    {92, ChildEnter},
    {93, GumpX},
    {94, GumpY},
    {95, GumpNothing},
    {99, CreateChar},
    {100, GumpClassName},
    {101, IsKind<CButtonGump>},
    {102, IsKind<CContainerGump>},
    {103, IsKind<CListBoxControlGump>},
    {104, GumpVisible},
    {105, GumpClassName2},
    {106, GumpLink<&CGump::next>},
    {107, GumpLink<&CGump::prev>},
    {108, GumpLink<&CGump::firstChild>},
    {109, GumpLink<&CGump::lastChild>},
    {110, GumpArt},
    {111, GumpObject},
    {112, GumpSerial},
    {113, BookClick},
    {118, SelectServer},
    {119, ShardId},
    {120, SetInputText},
    {121, SetLoginFields},
    {122, BackMostGump},
    {123, ServerList},
    {124, AccountLogin},
    {125, ProfessionWindow},
    {126, OpenGump},
    {128, CloseAllGumps},
    {148, SelectOptionsTab},
    {150, ListScroll},
    {151, GumpDisposable},
    {153, HtmlText},
    {154, HtmlBoxOf},
    {155, GumpFirstElem},
    {156, PressedElem},
    {157, FocusedEntry},
};

}  // namespace

std::span<const CommandHandler> WindowCommands() { return kWindowCommands; }

}  // namespace automation
