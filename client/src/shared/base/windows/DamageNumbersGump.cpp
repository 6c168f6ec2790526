/*
 * Turns a damage report from the server into a short-lived number floating over its target.
 * ShowDamageNumber parses the packet body and creates the gump, whose constructor paints the text
 * once into a bitmap and links the object into both the gump manager and `gDamageNumbers`. From
 * then on Reposition re-anchors it to the target and advances its rise, while Draw only picks the
 * blend and ends its life. No caller keeps the pointer: the object owns itself, and its destructor
 * takes it off the list.
 */
#include "windows/DamageNumbersGump.h"

#include <algorithm>
#include <cstdio>

#include "src/ByteReader.h"
#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "data/FontManager.h"
#include "gumps/GumpManager.h"
#include "platform/platform.h"
#include "render/DrawView.h"
#include "render/Spans.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

std::vector<CDamageNumbersGump*> gDamageNumbers;

CDamageNumbersGump::CDamageNumbersGump(uint32_t serial0, int32_t amount, uint16_t hue0) {
  className = "DamageNumbers Gump";
  serial = serial0;
  hue = hue0;
  created = lastUpdate = plat::Ticks();
  expires = created + kLifeMs;
  fades = created + kFadeMs;
  char buffer[16];
  snprintf(buffer, sizeof buffer, "%d", amount);
  text = buffer;
  int32_t w = 0, h = 0, baseline = 0;
  FontManager::CalcInfoWrap(kFont, text.empty() ? " " : text.c_str(), kWrapWidth, &w, &h, &baseline, 0);
  width = std::max(w, 1);
  height = std::max(h, 1);
  rowLength = width;
  AllocateFrames(1);
  Image16& bitmap = MakeFrameBitmap(0, width, height);
  FontManager::DrawstringBuf(0, 0, kFont, hue, text.c_str(), kWrapWidth, bitmap.data(), bitmap.width,
                             ScreenRect{0, 0, bitmap.width, bitmap.height}, 0, 0, false);
  CGumpManager::AddGump(this, nullptr);
  AnchorToMobile();
  gDamageNumbers.push_back(this);
  // A number still rising over the same mobile: this one lands 20 px below.
  for (CDamageNumbersGump* other : gDamageNumbers) {
    // Only the first entry with this serial is compared, because of the break below. With that
    // number at y 200 and this one at 210, the offset is 200 - 210 + 20 = 10, and anchoring again
    // puts this one at about 220. An offset above 100 is dropped to 0.
    if (other == this || other->serial != serial) continue;
    if (y < other->y + kStackStep) {
      const int32_t offset = other->y - y + kStackStep;
      stackOffset = offset > kMaxStack ? 0 : offset;
      AnchorToMobile();
    }
    break;
  }
}

CDamageNumbersGump::~CDamageNumbersGump() {
  gDamageNumbers.erase(std::remove(gDamageNumbers.begin(), gDamageNumbers.end(), this), gDamageNumbers.end());
}

// When the serial no longer resolves, the old anchor is kept, so the number goes on rising from
// where its target was last seen.
void CDamageNumbersGump::AnchorToMobile() {
  CDynamicObj* found = FindObjectBySerial(serial);
  if (IsLivePointer(found)) {
    if (found->IsMobile()) {
      CMobile* mobile = static_cast<CMobile*>(found);
      mobile->SettlePlacement();
      anchorX = found->left + (found->right - found->left) / 2 - width / 2 - 10;
      // A rider is drawn raised above its rectangle: the number starts over
      // the rider's head, not inside the mount.
      anchorY = found->top + mobile->mountOffset;
    } else {
      anchorX = -(width / 2);
      anchorY = 400;
    }
  }
  UpdatePlacement();
}

void CDamageNumbersGump::UpdatePlacement() {
  const uint32_t now = plat::Ticks();
  const int32_t areaW = GetGameWindowWidth(), areaH = GetGameWindowHeight();
  int32_t nx = anchorX - DrawView::offsetX + g_Screen.viewOffsetX;
  int32_t ny = anchorY - DrawView::offsetY + g_Screen.viewOffsetY + stackOffset;
  // The step comes from elapsed time, so the number of calls does not change the speed: 1000 ms /
  // 24 * 1.2 gives 50 px. The fraction stays in `rise`; only the drawn position is truncated.
  rise += float(now - lastUpdate) * (1.0f / 24.0f) * speed;
  lastUpdate = now;
  ny -= int32_t(rise);
  // The right edge is applied before the left, so a text wider than the area starts at 0. The
  // vertical clamps below follow the same order.
  if (nx + width > areaW - 1) nx = areaW - 1 - width;
  if (nx < 0) nx = 0;
  ny -= height;
  if (ny + height > areaH - 1) ny = areaH - 1 - height;
  if (ny < 0) ny = 0;
  x = nx;
  y = ny;
}

void CDamageNumbersGump::Draw(const ScreenRect& dirty) {
  const uint32_t now = plat::Ticks();
  if (now > expires) {
    delete this;
    return;
  }
  if (now > fades) fading = 1;
  if (!visible) return;
  if (Image16* bitmap = FrameBitmap(0))
    BlitFrame(*bitmap, bitmap->width, dirty, fading ? (g_Config.use565 ? SpanHalfBlend565 : SpanBlend50) : SpanCopyTransparent);
}

void ShowDamageNumber(const uint8_t* data, size_t size) {
  ByteReader r(data, size);
  (void)r.ReadU8();
  const uint32_t serial = r.ReadU32BE();
  const uint8_t amount = r.ReadU8();
  // One check after the last read covers all three fields.
  if (!r.ok() || amount == 0) return;
  const bool player = WorldLists::player && WorldLists::player->serial() == serial;
  new CDamageNumbersGump(serial, amount, player ? CDamageNumbersGump::kPlayerHue : CDamageNumbersGump::kOtherHue);
}
