#include "windows/ItemPropManager.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <vector>

#include "app/KOReport.h"
#include "app/UniString.h"
#include "data/LanguageManager.h"
#include "gumps/MouseManager.h"
#include "menus/TradeWindows.h"
#include "net/GeneralInfoPackets.h"
#include "net/ObjectPropertyPackets.h"
#include "net/PacketManager.h"
#include "net/StatusPackets.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "windows/ItemPropGump.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"


namespace {

struct Entry {
  // Null until a list is given or the entry is marked awaiting.
  std::unique_ptr<CItemPropManager::PropertyList> list;
};

// A pending request; sent keeps the time meaningful even when the clock
// reads 0 at the moment of sending.
struct Pending {
  bool sent = false;
  uint32_t sentAt = 0;
};

// Serial to entry, looked up on every hover and every shop row drawn: one
// array of slots, open addressing with linear probing, at most half full,
// so that a lookup reads one or two slots of a small array instead of
// nodes scattered among the lists they own. Removal shifts the rest of a
// probe run back, so no slot is ever a tombstone.
class EntryTable {
 public:
  Entry* Find(int32_t key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.entry;
    }
  }
  Entry& Get(int32_t key) {
    if (Entry* found = Find(key)) return *found;
    if ((count_ + 1) * 2 > slots_.size()) Grow(std::max({slots_.size() * 2, kFirstSize, reserved_}));
    size_t i = Home(key);
    while (slots_[i].used) i = (i + 1) & mask_;
    slots_[i].used = true;
    slots_[i].key = key;
    ++count_;
    return slots_[i].entry;
  }
  bool Erase(int32_t key) {
    if (slots_.empty()) return false;
    size_t hole = Home(key);
    while (slots_[hole].used && slots_[hole].key != key) hole = (hole + 1) & mask_;
    if (!slots_[hole].used) return false;
    slots_[hole] = Slot{};
    --count_;
    // Every later slot of the run whose home does not lie in (hole, it]
    // moves into the hole, which moves on to where it was.
    for (size_t i = (hole + 1) & mask_; slots_[i].used; i = (i + 1) & mask_) {
      const size_t home = Home(slots_[i].key);
      const bool stays = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
      if (stays) continue;
      slots_[hole] = std::move(slots_[i]);
      slots_[i] = Slot{};
      hole = i;
    }
    return true;
  }
  size_t size() const { return count_; }
  // Room for n entries without growing, made when the first entry comes:
  // the room for a full cache is a megabyte, which a program that never
  // enters the world would clear for nothing at its start.
  void Reserve(size_t n) {
    size_t want = kFirstSize;
    while (want < n * 2) want *= 2;
    reserved_ = std::max(reserved_, want);
    if (!slots_.empty() && want > slots_.size()) Grow(want);
  }
  template <class F>
  void ForEach(F&& f) {
    for (Slot& s : slots_)
      if (s.used) f(s.key, s.entry);
  }

 private:
  static constexpr size_t kFirstSize = 64;
  struct Slot {
    int32_t key = 0;
    bool used = false;
    Entry entry;
  };
  // Serials come in runs; the multiplicative hash spreads a run over the
  // table (its high bits choose the slot).
  size_t Home(int32_t key) const { return size_t((uint64_t(uint32_t(key)) * 0x9E3779B97F4A7C15ull) >> shift_) & mask_; }
  void Grow(size_t size) {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(size);
    mask_ = size - 1;
    shift_ = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift_;
    count_ = 0;
    for (Slot& s : old)
      if (s.used) Get(s.key).list = std::move(s.entry.list);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t count_ = 0;
  size_t reserved_ = 0;
};

// The trims, rare, visit the cache's serials in ascending order taken as
// signed by sorting them. The few pending requests stay ordered that way
// for the request walk.
struct PropState {
  EntryTable cache;
  std::map<int32_t, Pending> pending;
};
PropState g_props;

int32_t Key(uint32_t serial) { return int32_t(serial); }

CDynamicObj* ObjectOf(int32_t key) { return CObjectManager::FindObjectBySerial(uint32_t(key)); }

// Whether a new serial must make room first.
void MakeRoomFor(uint32_t serial) {
  if (g_props.cache.size() > CItemPropManager::kMaxEntries && !g_props.cache.Find(Key(serial)))
    CItemPropManager::Prune(CItemPropManager::kTrimCount);
}

// The serial's entry, made (after a trim when the cache is full) when new.
Entry& EntryFor(uint32_t serial) {
  MakeRoomFor(serial);
  return g_props.cache.Get(Key(serial));
}

// The localised string of a line with its arguments filled in, capitalised;
// the amount line without keepAmount gives only the name after the amount.
std::u16string FormatLine(const CItemPropManager::Line& line, bool keepAmount) {
  UniString text;
  if (line.number == CItemPropManager::kAmountLine && !keepAmount) {
    const size_t tab = line.text.find(u'\t');
    std::u16string name = tab == std::u16string::npos ? std::u16string() : line.text.substr(tab + 1);
    if (!name.empty() && name[0] == u' ') name.erase(0, 1);
    text = name.c_str();
  } else {
    GetClilocString(text, int32_t(line.number), 0);
    if (line.hasText) ClilocFormatTabArgs(text, line.text.c_str(), int32_t(line.number));
  }
  text.Capitalize();
  return text.c_str() ? std::u16string(text.c_str()) : std::u16string();
}

// A strength requirement above the player's strength as the status last
// reported it is shown red; before any report nothing is known, and no line
// is red.
bool AboveStrength(const CItemPropManager::Line& line) {
  if (line.number != CItemPropManager::kStrengthLine || g_PlayerStats.strength < 0) return false;
  std::string digits;
  for (char16_t c : line.text) digits += c < 0x80 ? char(c) : '?';
  return std::strtol(digits.c_str(), nullptr, 10) > g_PlayerStats.strength;
}

bool HeldSerial(int32_t key) {
  return CObjectManager::held.serial != 0 && Key(CObjectManager::held.serial) == key;
}

bool LiesInWorld(CDynamicObj* object) { return object && !object->container; }

// Removes up to n entries the test allows, walking the keys ascending (an
// entry an earlier pass removed is skipped); returns how many.
template <class Test>
size_t PrunePass(const std::vector<int32_t>& keys, size_t n, Test removable) {
  size_t removed = 0;
  for (auto key = keys.begin(); key != keys.end() && removed < n; ++key) {
    if (!g_props.cache.Find(*key) || HeldSerial(*key) || !removable(*key)) continue;
    g_props.cache.Erase(*key);
    ++removed;
  }
  return removed;
}

}  // namespace

bool CItemPropManager::NeedsUpdate(uint32_t serial, int32_t revision) {
  const Entry* e = g_props.cache.Find(Key(serial));
  return !e || !e->list || e->list->revision < revision;
}

void CItemPropManager::QueueRequest(uint32_t serial) { g_props.pending.try_emplace(Key(serial)); }

void CItemPropManager::RequestOnDemand(uint32_t serial) {
  if (LiesInWorld(CObjectManager::FindObjectBySerial(serial)))
    ResetEntry(serial);
  else
    QueueRequest(serial);
}

void CItemPropManager::ResetEntry(uint32_t serial) {
  Entry& e = EntryFor(serial);
  e.list = std::make_unique<PropertyList>();
  e.list->state = kStateAwaiting;
}

bool CItemPropManager::IsAwaitingList(uint32_t serial) {
  const PropertyList* list = Find(serial);
  return list && list->state == kStateAwaiting;
}

void CItemPropManager::DropEntry(uint32_t serial) { g_props.cache.Erase(Key(serial)); }

void CItemPropManager::AddProperty(uint32_t serial, int32_t revision, uint32_t number, const char16_t* text) {
  Entry& e = EntryFor(serial);
  if (!e.list || e.list->revision != revision) {
    e.list = std::make_unique<PropertyList>();
    e.list->revision = revision;
  }
  PropertyList& list = *e.list;
  list.state = kStateFilled;
  // A number repeated within one list replaces its line, which moves to the
  // end: the server's last word on it is the one shown, in its place.
  std::erase_if(list.lines, [number](const Line& l) { return l.number == number; });
  Line line;
  line.number = number;
  line.hasText = text != nullptr;
  if (text) line.text = text;
  list.lines.push_back(std::move(line));
}

void CItemPropManager::OnPropertyList(uint32_t serial) {
  g_props.pending.erase(Key(serial));
  // The property window shows the list at once; the vendor windows' rows
  // show property names.
  if (serial == g_ItemProps.shownSerial) RefreshItemProperties(true);
  ShopWindowServicesSlot::Get().RedrawShops();
}

void CItemPropManager::Update() {
  if (MouseManager::IsRightButtonDown()) return;
  if (!gInWorld && !(gGameSock && IsGameSockConnected())) return;
  const uint32_t now = plat::Ticks();
  int outstanding = 0;
  for (auto it = g_props.pending.begin(); it != g_props.pending.end();) {
    if (it->second.sent && now - it->second.sentAt > kRequestExpiryMs) {
      it = g_props.pending.erase(it);
      continue;
    }
    if (it->second.sent) ++outstanding;
    ++it;
  }
  if (outstanding < kMaxOutstanding) {
    for (auto it = g_props.pending.begin(); it != g_props.pending.end() && outstanding < kMaxOutstanding;) {
      const uint32_t serial = uint32_t(it->first);
      if (!ObjectOf(it->first) && !ShopWindowServicesSlot::Get().ShopListsSerial(serial)) {
        it = g_props.pending.erase(it);
        continue;
      }
      if (!it->second.sent) {
        SendObjectPropertyRequest(serial);
        it->second.sent = true;
        it->second.sentAt = now;
        ++outstanding;
      }
      ++it;
    }
  }
  if (outstanding || !g_props.pending.empty()) {
    char line[96];
    snprintf(line, sizeof line, "ItemProp Todo: %d pending, %d in list", outstanding, int(g_props.pending.size()));
    DebugTrace(__FILE__, __LINE__, line);
  }
}

void CItemPropManager::GetPropertyText(uint32_t serial, std::u16string& out, bool centred, bool keepAmount) {
  out.clear();
  Entry& e = EntryFor(serial);
  if (centred) out += u"<CENTER>";
  if (e.list && !e.list->lines.empty()) out += FormatLine(e.list->lines.front(), keepAmount);
  if (centred) out += u"</CENTER>";
}

void CItemPropManager::GetTooltipText(uint32_t serial, std::u16string& out, bool centred, bool quiet) {
  out.clear();
  Entry& e = EntryFor(serial);
  if (e.list && e.list->lines.size() >= 2) {
    if (centred) out += u"<CENTER>";
    for (size_t i = 1; i < e.list->lines.size(); ++i) {
      const Line& line = e.list->lines[i];
      if (i > 1) out += u"<BR>";
      const bool red = AboveStrength(line);
      if (red) out += u"<BASEFONT COLOR=#FF0000>";
      out += FormatLine(line, true);
      if (red) out += u"<BASEFONT COLOR=#FFFFFF>";
    }
    if (centred) out += u"</CENTER>";
  } else if (!quiet) {
    out = centred ? u"<CENTER>No significant properties...</CENTER>" : u"No significant properties...";
  }
}

int CItemPropManager::GetLineCount(uint32_t serial) {
  const PropertyList* list = Find(serial);
  return list ? int(list->lines.size()) : 0;
}

bool CItemPropManager::HasProperties(CObj* object) {
  if (!object) return false;
  // Containers are always dynamic objects.
  if (object->IsContainer()) return true;
  const int g = object->graphic;
  auto in = [g](int lo, int hi) { return g >= lo && g <= hi; };
  return in(2979, 3086) || in(4759, 4766) || in(15946, 15957) || in(3796, 3806) || in(4453, 4484) || g == 7976 ||
         g == 7977;
}

void CItemPropManager::Prune(size_t n) {
  std::vector<int32_t> keys;
  keys.reserve(g_props.cache.size());
  g_props.cache.ForEach([&keys](int32_t key, Entry&) { keys.push_back(key); });
  std::sort(keys.begin(), keys.end());
  size_t removed = PrunePass(keys, n, [](int32_t key) { return !ObjectOf(key); });
  if (removed < n) removed += PrunePass(keys, n - removed, [](int32_t key) {
    CDynamicObj* o = ObjectOf(key);
    return !o || LiesInWorld(o);
  });
  if (removed < n) PrunePass(keys, n - removed, [](int32_t) { return true; });
}

void CItemPropManager::ClearAll() {
  g_props.pending.clear();
  Prune(g_props.cache.size());
}

void CItemPropManager::FlushPending() {
  for (const auto& [key, pending] : g_props.pending) ResetEntry(uint32_t(key));
  g_props.pending.clear();
}

void CItemPropManager::RequeueAwaiting() {
  g_props.cache.ForEach([](int32_t key, Entry& entry) {
    if (entry.list && entry.list->state == kStateAwaiting) QueueRequest(uint32_t(key));
  });
}

const CItemPropManager::PropertyList* CItemPropManager::Find(uint32_t serial) {
  const Entry* e = g_props.cache.Find(Key(serial));
  return e ? e->list.get() : nullptr;
}

bool CItemPropManager::HasEntry(uint32_t serial) { return g_props.cache.Find(Key(serial)) != nullptr; }
size_t CItemPropManager::EntryCount() { return g_props.cache.size(); }
size_t CItemPropManager::PendingCount() { return g_props.pending.size(); }
bool CItemPropManager::IsPending(uint32_t serial) { return g_props.pending.count(Key(serial)) != 0; }

bool CItemPropManager::IsSent(uint32_t serial) {
  auto it = g_props.pending.find(Key(serial));
  return it != g_props.pending.end() && it->second.sent;
}

void CItemPropManager::startup() {
  g_props = PropState{};
  g_props.cache.Reserve(kMaxEntries + 1);
}
void CItemPropManager::shutdown() { g_props = PropState{}; }
