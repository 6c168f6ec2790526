// The server's packets that open a choice, a question or a window it
// designs: the item or text menu (0x7C), the dye request (0x95), the text
// prompts (0x9A, 0xC2) answered by the speech line, the text query (0xAB),
// the layout window (0xB0) and the tip or notice (0xA6). Each reads its
// packet with the bounded codec and hands the values to its window.
#pragma once

class PacketView;

// 0x7C: u32 serial, u16 menu id, u8 caption length, caption, u8 count,
// then per entry u16 graphic, u16 hue, u8 name length, name (8-bit).
void HandleMenu(const PacketView& packet);
// 0x95 (9 bytes): u32 serial, u16 item graphic, u16 a second value.
void HandleHuePicker(const PacketView& packet);
// 0x9A: u32 serial, u32 prompt id, u32 type, then the prompt's text (not
// shown). 0xC2: the same with u32 language and UTF-16 text.
void HandlePrompt(const PacketView& packet);
void HandleUnicodePrompt(const PacketView& packet);
// 0xAB: u32 serial, u16 query id, u16 caption length, caption, u8
// cancellable, u8 style, u32 limit, u16 description length, description.
void HandleTextQuery(const PacketView& packet);
// 0xB0: u32 serial, u32 gump id, u32 x, u32 y, u16 layout length, the
// layout, u16 line count, then per line u16 length and big-endian UTF-16.
void HandleGenericGump(const PacketView& packet);
// 0xA6: u8 type, u32 number, u16 text length, the text (8-bit).
void HandleTip(const PacketView& packet);
