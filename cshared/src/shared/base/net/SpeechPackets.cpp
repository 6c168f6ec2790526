/*
 * Carries speech between the wire and the screen. Each server handler reads its fields in wire
 * order through one moving position, reports a read past the end, and then passes the result on:
 * 8-bit speech goes to DisplayAsciiSpeech, the Unicode and localised forms to
 * DispatchUnicodeSpeech. The localised forms first build their text from a string number and
 * arguments. The notice handler turns a code into a message box and, for some codes, changes login
 * state or ends the program. In the other direction, two builders produce the client's speech
 * request and return an empty packet if it does not fit.
 */
#include "net/SpeechPackets.h"

#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/UniString.h"
#include "automation/AutomationServices.h"
#include "comm/CommServices.h"
#include "comm/Speech.h"
#include "comm/TextManager.h"
#include "data/LanguageManager.h"
#include "gumps/GumpManager.h"
#include "login/LoginGump.h"
#include "login/LoginRoadServices.h"
#include "net/LoginPackets.h"
#include "net/NetServices.h"
#include "net/PacketFields.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "render/GraphicManager.h"
#include "windows/BarkGump.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr int kAutomationSpeechEvent = 8;
constexpr uint32_t kNoSpeaker = 0xFFFFFFFF;
constexpr size_t kLanguageBytes = 4;

// Speech types as the server sends them.
enum SpeechType : uint8_t {
  kSpeechNormal = 0,
  kSpeechBroadcast = 1,
  kSpeechLabel = 6,
  kSpeechAlone = 7,
  kSpeechKept = 10,
};

LoginRoadServices& Road() { return LoginRoadServicesSlot::Get(); }

// UTF-16 units up to a zero unit, the packet's end or `most` units.
std::u16string WideText(const PacketView& packet, int32_t pos, bool bigEndian, size_t most) {
  std::u16string text;
  // The position comes in by value, so the caller's own position stays in front of the text. Wide
  // text must therefore be the last field a handler reads.
  ByteReader r = PacketReaderAt(packet, pos);
  // A single byte left at the end is not half of a unit and is ignored.
  while (r.remaining() >= 2 && text.size() < most) {
    const char16_t u = char16_t(bigEndian ? r.ReadU16BE() : r.ReadU16LE());
    if (!u) break;
    text += u;
  }
  return text;
}

// The text of a 0x1C up to its zero or the packet's end.
std::string RestText(const PacketView& packet, int32_t& pos) {
  // The caller's position is handed on by reference, because 0xCC reads its arguments from where
  // the affix ended.
  std::string_view view;
  PacketReadString(packet, pos, view);
  return std::string(view);
}

void WriteLanguage(PacketBuilder& p, const char language[4]) {
  char code[kLanguageBytes] = {};
  // strnlen allows a full four-letter code without a terminator. Shorter codes are filled with
  // zeros, so "ENU" goes out as E, N, U, 0, and a null pointer sends four zeros.
  if (language) memcpy(code, language, strnlen(language, kLanguageBytes));
  PacketWriteBytes(p, code, kLanguageBytes);
}

CObj* SpeakerInWorld(uint32_t serial) {
  CDynamicObj* speaker = FindObjectBySerial(serial);
  return speaker;
}

// The fields every speech packet starts with, from offset 3.
struct SpeechHeader {
  uint32_t serial = 0;
  uint16_t graphic = 0;
  uint8_t type = 0;
  uint16_t hue = 0, font = 0;
};

// Every read moves the position on, so the order of these lines is the packet layout. Position 0
// is the first byte after the packet's header, which is offset 3 here.
SpeechHeader ReadSpeechHeader(const PacketView& packet, int32_t& pos) {
  SpeechHeader h;
  h.serial = FieldU32(packet, pos);
  h.graphic = FieldU16(packet, pos);
  h.type = FieldU8(packet, pos);
  h.hue = FieldU16(packet, pos);
  h.font = FieldU16(packet, pos);
  return h;
}

// The user's language code in a 4-byte field, its fourth byte 0.
void UserLanguage(char out[4]) {
  // Clearing first leaves an empty, terminated string when there is no language code. snprintf
  // cuts longer codes to three characters and a zero.
  memset(out, 0, kLanguageBytes);
  if (const char* code = LanguageManager::getUserLanguageCodeString()) snprintf(out, kLanguageBytes, "%s", code);
}

}  // namespace

// The count is packed as if it were the first number, then values are taken in pairs, three bytes
// to a pair. For the single keyword 0x123 the values are 1 and 0x123, giving 00 11 23.
std::vector<uint8_t> PackKeywordBlock(const std::vector<uint16_t>& numbers) {
  std::vector<uint16_t> values;
  values.push_back(uint16_t(numbers.size() & kMaxKeywordNumber));
  // The mask keeps each value to 12 bits; a higher bit in the second of a pair would otherwise
  // spill into the low half of its neighbour.
  for (uint16_t n : numbers) values.push_back(uint16_t(n & kMaxKeywordNumber));
  std::vector<uint8_t> block;
  size_t i = 0;
  for (; i + 1 < values.size(); i += 2) {
    const uint16_t a = values[i], b = values[i + 1];
    block.push_back(uint8_t(a >> 4));
    block.push_back(uint8_t(((a & 0x0F) << 4) | (b >> 8)));
    block.push_back(uint8_t(b & 0xFF));
  }
  // The count takes a place too, so a value is left over when the number of keywords is even.
  // Keywords 1 and 2 give the values 2, 1, 2 and the bytes 00 20 01 00 20; an empty list gives 00
  // 00.
  if (i < values.size()) {
    block.push_back(uint8_t(values[i] >> 4));
    block.push_back(uint8_t((values[i] & 0x0F) << 4));
  }
  return block;
}

ClientPacket BuildUnicodeSpeechPacket(uint8_t type, uint16_t hue, uint16_t font, const char language[4],
                                      const char16_t* text, size_t units) {
  PacketBuilder p(kPacketUnicodeSpeechRequest);
  PacketWriteByte(p, type);
  PacketWriteShort(p, hue);
  PacketWriteShort(p, font);
  WriteLanguage(p, language);
  // The length comes from units, not from a terminator, so text is not touched when units is 0.
  for (size_t i = 0; i < units; ++i) PacketWriteShort(p, text[i]);
  PacketWriteShort(p, 0);
  // A packet that did not fit is given up whole, so callers get an empty one instead of a cut
  // text.
  return p.overflowed() ? ClientPacket() : p.Finish();
}

ClientPacket BuildKeywordSpeechPacket(uint8_t type, uint16_t hue, uint16_t font, const char language[4],
                                      const std::vector<uint16_t>& keywords, const std::string& utf8) {
  PacketBuilder p(kPacketUnicodeSpeechRequest);
  // The flag bits share the byte with the speech type: type 0 is sent as 0xC0.
  PacketWriteByte(p, uint8_t(type | kKeywordSpeechFlag));
  PacketWriteShort(p, hue);
  PacketWriteShort(p, font);
  WriteLanguage(p, language);
  const std::vector<uint8_t> block = PackKeywordBlock(keywords);
  PacketWriteBytes(p, block.data(), block.size());
  // The extra byte is the terminator that c_str() guarantees.
  PacketWriteBytes(p, utf8.c_str(), utf8.size() + 1);
  return p.overflowed() ? ClientPacket() : p.Finish();
}

void DisplayAsciiSpeech(uint32_t serial, uint16_t graphic, uint8_t type, uint16_t hue, uint16_t font,
                        const std::string& name, std::string text) {
  // Automation is told before the checks below, so it gets the text unfiltered and also hears
  // speech that is then not shown.
  AutomationServicesSlot::Get().NotifyEventValues(
      kAutomationSpeechEvent, "iiiiiss",
      {{serial, {}}, {graphic, {}}, {type, {}}, {hue, {}}, {font, {}}, {0, name}, {0, text}});
  // A speaker without a name is still heard, as in the Unicode forms.
  if (text.empty() || GraphicManager::DeathScreenCounter != 0) return;
  // The filter works on this function's own copy, which is why text is taken by value.
  if (g_Config.obscenityFilter) FilterAnsiText(text.data(), AppObsceneWords());
  if (type > kSpeechKept) return;
  switch (type) {
    case 0: case 2: case 3: case 4: case 8: case 9: case kSpeechAlone: case kSpeechKept: {
      CObj* speaker = SpeakerInWorld(serial);
      if (!speaker) {
        SpeechOut().SystemMessage(text.c_str(), hue, font);
        return;
      }
      if (CApp::IsIgnored(serial)) return;
      // The bark calls below take no name; the speaker's name and prefix kind reach TextManager
      // separately, ahead of them.
      TextManager::SetSpeaker(name.c_str(), name.size(), SpeakerPrefix::kName);
      // Existing barks are dealt with before the new one is created, so that the new one is not
      // among them.
      if (type == kSpeechAlone) {
        speaker->RemoveLooseBarks();
        new CBarkGump(speaker, text.c_str(), hue, font, nullptr, false);
      } else {
        AddObjectBark(speaker, text.c_str(), hue, font, type == kSpeechKept);
      }
      return;
    }
    case kSpeechLabel: {
      // 0xFFFFFFFF stands for no speaker and is not looked up; such a label becomes a system
      // message.
      CObj* speaker = serial == kNoSpeaker ? nullptr : SpeakerInWorld(serial);
      if (!speaker) {
        SpeechOut().SystemMessage(text.c_str(), hue, font);
        return;
      }
      if (CApp::IsIgnored(serial)) return;
      TextManager::SetSpeaker(name.c_str(), name.size(), SpeakerPrefix::kLook);
      speaker->TrimBarks();
      new CBarkGump(speaker, text.c_str(), hue, font, CGumpManager::FindOwnerGump(speaker), false);
      return;
    }
    case kSpeechBroadcast: {
      // Broadcasts go to the system messages without looking for the speaker. With the text "hi",
      // the name "Ann" gives "Ann: hi", while serial 0xFFFFFFFF gives "[System]: hi".
      const std::string shown = serial == kNoSpeaker ? "[System]: " + text : name + ": " + text;
      SpeechOut().SystemMessage(shown.c_str(), hue, font);
      return;
    }
    // Type 5 ends up here and shows nothing; types above 10 have already returned.
    default: return;
  }
}

// 0x1C: serial u32 (3), graphic u16 (7), type u8 (9), hue u16 (10), font u16
// (12), name 30 bytes (14), text 8-bit to its zero or the packet's end (44).
void HandleAsciiSpeech(const PacketView& packet) {
  int32_t pos = 0;
  const SpeechHeader h = ReadSpeechHeader(packet, pos);
  const std::string name = FieldText(packet, pos, kSpeakerNameBytes);
  std::string text = RestText(packet, pos);
  ReportReadPastEnd(packet, "HandleAsciiSpeech");
  DisplayAsciiSpeech(h.serial, h.graphic, h.type, h.hue, h.font, name, std::move(text));
}

// 0xAE: serial u32 (3), graphic u16 (7), type u8 (9), hue u16 (10), font u16
// (12), language 4 bytes (14), name 30 bytes (18), text UTF-16 big-endian to
// a zero unit, the packet's end or 2048 units (48).
void HandleUnicodeSpeech(const PacketView& packet) {
  int32_t pos = 0;
  const SpeechHeader h = ReadSpeechHeader(packet, pos);
  const std::string language = FieldText(packet, pos, kLanguageBytes);
  const std::string name = FieldText(packet, pos, kSpeakerNameBytes);
  std::u16string text = WideText(packet, pos, true, kMaxSpeechUnits);
  ReportReadPastEnd(packet, "HandleUnicodeSpeech");
  DispatchUnicodeSpeech(h.serial, h.graphic, h.type, h.hue, h.font, language.c_str(), name.c_str(), text);
  // Here the event follows the dispatch, and its values hold the language and the name but not the
  // spoken text.
  AutomationServicesSlot::Get().NotifyEventValues(
      kAutomationSpeechEvent, "iiiiisi",
      {{h.serial, {}}, {h.graphic, {}}, {h.type, {}}, {h.hue, {}}, {h.font, {}}, {0, language},
       {0, name, AutomationServices::Form::kTextToken}});
}

namespace {

struct LocalisedHeader : SpeechHeader {
  uint32_t number = 0;
};

LocalisedHeader ReadLocalisedHeader(const PacketView& packet, int32_t& pos) {
  LocalisedHeader h;
  // Assigning through the base reference fills the shared fields and leaves number for the next
  // read.
  static_cast<SpeechHeader&>(h) = ReadSpeechHeader(packet, pos);
  h.number = FieldU32(packet, pos);
  return h;
}

std::u16string LocalisedText(uint32_t number, const std::u16string& arguments) {
  UniString text;
  GetClilocString(text, int32_t(number), 0);
  // Without arguments the string is used as it was fetched, with no formatting pass.
  if (!arguments.empty()) ClilocFormatTabArgs(text, arguments.c_str(), int32_t(number));
  // A null c_str() becomes an empty string, since building a u16string from null is undefined.
  std::u16string result = text.c_str() ? std::u16string(text.c_str()) : std::u16string();
  if (result.size() > kMaxLocalisedUnits) result.resize(kMaxLocalisedUnits);
  return result;
}

}  // namespace

// 0xC1: serial u32 (3), graphic u16 (7), type u8 (9), hue u16 (10), font u16
// (12), string number u32 (14), name 30 bytes (18), tab-separated arguments
// in UTF-16 little-endian to a zero unit (48).
void HandleLocalisedMessage(const PacketView& packet) {
  int32_t pos = 0;
  const LocalisedHeader h = ReadLocalisedHeader(packet, pos);
  const std::string name = FieldText(packet, pos, kSpeakerNameBytes);
  // The arguments are little-endian here, whereas 0xCC sends them big-endian.
  const std::u16string arguments = WideText(packet, pos, false, kMaxSpeechUnits);
  ReportReadPastEnd(packet, "HandleLocalisedMessage");
  std::u16string text = LocalisedText(h.number, arguments);
  char language[kLanguageBytes];
  // The packet has no language field, so the user's own language is passed on in its place.
  UserLanguage(language);
  DispatchUnicodeSpeech(h.serial, h.graphic, h.type, h.hue, h.font, language, name.c_str(), text);
}

// 0xCC: serial u32 (3), graphic u16 (7), type u8 (9), hue u16 (10), font u16
// (12), string number u32 (14), affix flags u8 (18), name 30 bytes (19), the
// affix 8-bit to its zero (49), then the arguments in UTF-16 big-endian to
// a zero unit (at most 512 units).
void HandleLocalisedAffixMessage(const PacketView& packet) {
  int32_t pos = 0;
  const LocalisedHeader h = ReadLocalisedHeader(packet, pos);
  const uint8_t flags = FieldU8(packet, pos);
  const std::string name = FieldText(packet, pos, kSpeakerNameBytes);
  const std::string affix = RestText(packet, pos);
  const std::u16string arguments = WideText(packet, pos, true, kMaxAffixArgumentUnits);
  ReportReadPastEnd(packet, "HandleLocalisedAffixMessage");
  // Flags above 5 drop the message, but only after its fields were read and any overrun reported.
  if (flags > 5) return;
  std::u16string wideAffix;
  // Going through uint8_t prevents sign extension: the byte 0xE9 becomes 0x00E9, not 0xFFE9 where
  // char is signed.
  for (char c : affix) wideAffix += char16_t(uint8_t(c));
  std::u16string text = LocalisedText(h.number, arguments);
  // Odd flags put the affix in front, even ones behind.
  const bool before = flags == 1 || flags == 3 || flags == 5;
  text = before ? wideAffix + text : text + wideAffix;
  // The text was already cut once, but the affix can push it over again. With 1023 units of text
  // and a 10-unit affix, the last 10 units of the joined string are lost.
  if (text.size() > kMaxLocalisedUnits) text.resize(kMaxLocalisedUnits);
  // Flags 2 and 3 replace the sender with serial 0 whatever the packet says.
  const uint32_t serial = (flags == 2 || flags == 3) ? 0 : h.serial;
  char language[kLanguageBytes];
  UserLanguage(language);
  DispatchUnicodeSpeech(serial, h.graphic, h.type, h.hue, h.font, language, name.c_str(), text);
}

// The results are string literals, so they are never null and must not be freed. Codes 3 and 4
// have no text of their own and get the default.
const char* NoticeText(uint8_t code, bool characterListOpen) {
  switch (code) {
    case 0: return characterListOpen ? "Incorrect password." : "You entered an incorrect password.  Closing...";
    case 1:
      return characterListOpen ? "This character does not exist anymore.  You will have to recreate it."
                               : "Character does not exist.\n Closing...";
    case 2: return "This character already exists.\nPlaying...";
    case 5:
      return "Another character from this account is currently online in this world.  You must either log in as "
             "that character or wait for it to time out.";
    case 6:
      return "An error has occurred in the synchronization between the login servers and this world.  Please "
             "close your client and try again.";
    case 7: return "You have been idle for too long.  If you do not do anything in the next minute, you will be "
                   "logged out.";
    default:
      return "The client could not attach to the game server. It must have been taken down, please wait a few "
             "minutes and try again.";
  }
}

// 0x53 (2 bytes): the notice code.
void HandleNotice(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t code = FieldU8(packet, pos);
  Road().ClosePreGameWindows();
  // Asked after the windows are closed, so the answer matches what is left for the message box to
  // belong to.
  const bool listOpen = Road().CharacterGumpExists();
  const MessageOwner listOrMenu = listOpen ? MessageOwner::CharacterGump : MessageOwner::AccountGump;
  const char* text = NoticeText(code, listOpen);
  switch (code) {
    case 0: Road().OpenMessageBox(text, listOrMenu, !listOpen); return;
    case 1:
      if (listOpen) {
        Road().OpenMessageBox(text, MessageOwner::CharacterGump, false);
        if (CLoginGump* list = GetLoginGump()) {
          // The slot is read before selectedRow changes. The selection then moves up one row, from
          // 3 to 2 for example, and stays at 0 if it was there.
          Road().RemoveCharacter(list->SelectedSlot());
          if (list->selectedRow > 0) --list->selectedRow;
        }
        return;
      }
      // Without a character list there is nothing to return to: the box is shown, the sessions are
      // stopped and the program exits.
      plat::MessageBox(text, "Access Denied!", plat::BoxButtons::Ok);
      NetServicesSlot::Get().StopAllIGRSessions();
      plat::Exit(0);
      return;
    case 5:
      Road().OpenMessageBox(text, MessageOwner::AccountGump, false);
      // The connection flags are cleared before the socket is closed.
      gConnectionActive = false;
      g_LoginFlags.shardActive = false;
      CloseGameSock();
      return;
    default: Road().OpenMessageBox(text, listOrMenu, false); return;
  }
}
