// The demo's buttons that are not plain labelled buttons of the art style:
// the course map's edit and clear buttons, the item-properties icon, the
// bill's accept and clear spots and the chat windows minimised. Each gets the words or the mark of what a
// click on it does, so that a player sees it without reading the client's
// code. Only the drawn (demo) style uses them; the test style keeps its flat
// arts of the same sizes.
#pragma once

#include <cstdint>

#include "tools/datakit/ArtWriter.h"

namespace datakit {

// The item-properties icon (the follow-the-pointer and the at-the-icon
// forms), 40 x 60 like the options tabs whose selected look shares the
// numbers.
constexpr int32_t kKitPropsIconWidth = 40, kKitPropsIconHeight = 60;

// The chat windows' minimised picture and its mark.
constexpr int32_t kKitChatIconWidth = 64, kKitChatIconHeight = 28;

// Paints `number` as the demo shows it when it is one of these buttons.
bool KitLabelledButtonPicture(int32_t number, KitPicture* out);

}  // namespace datakit
