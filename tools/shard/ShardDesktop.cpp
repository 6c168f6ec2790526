/*
 * Answers typed commands with a course map or a quest pointer, and keeps the shard's own copy of
 * the course in step with the client's pin edits. The speech and 0x56 responders share one
 * DemoCourse: "course" resets it and sends its pins, and later edits go through CheckMapEdit,
 * which changes it only when the edit is accepted. Plain pin edits that pass get no reply;
 * refusals and editing toggles do.
 */
#include "tools/shard/ShardDesktop.h"

#include <memory>

#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint16_t kMapGraphic = 0x14EB;
constexpr size_t kMapEditLength = 11;
constexpr size_t kMaxPins = 50;
constexpr uint8_t kEditAnswer = 7;

}  // namespace

Packet BuildCourseMap(uint32_t serial, uint16_t art, const uint16_t bounds[4], uint16_t width, uint16_t height) {
  PacketWriter w(0x90, false);
  w.U32(serial).U16(art);
  for (int i = 0; i < 4; ++i) w.U16(bounds[i]);
  w.U16(width).U16(height);
  return w.Finish();
}

Packet BuildMapPins(uint32_t serial, uint8_t action, uint8_t pin, uint16_t x, uint16_t y) {
  PacketWriter w(0x56, false);
  w.U32(serial).U8(action).U8(pin).U16(x).U16(y);
  return w.Finish();
}

Packet BuildQuestPointer(bool show, uint16_t x, uint16_t y) {
  PacketWriter w(0xBA, false);
  w.U8(show ? 1 : 0).U16(x).U16(y);
  return w.Finish();
}

std::string CheckMapEdit(const Packet& p, DemoCourse* course) {
  // The exact length is checked first, so the fixed offsets read below lie inside the packet.
  if (p.size() != kMapEditLength || p[0] != 0x56) return "0x56 of " + std::to_string(p.size()) + " bytes";
  if (PacketU32(p, 1) != kDemoCourseMap) return "0x56 for serial " + std::to_string(PacketU32(p, 1));
  const uint8_t command = p[5];
  const size_t pin = p[6];
  const uint16_t x = PacketU16(p, 7), y = PacketU16(p, 9);
  auto& pins = course->pins;
  switch (command) {
    case 1:
      if (pins.size() >= kMaxPins) return "0x56 append past 50 pins";
      pins.push_back({x, y});
      return {};
    case 2:
      // A pin number equal to the count is allowed and appends: with 3 pins, 3 goes at the end and
      // 4 is refused. Later pins move up one number.
      if (pins.size() >= kMaxPins || pin > pins.size()) return "0x56 insert at " + std::to_string(pin);
      pins.insert(pins.begin() + long(pin), {x, y});
      return {};
    case 3:
      // A moved pin was taken out of the client's course while dragged: it
      // comes back at its number.
      if (pin >= pins.size()) return "0x56 move of pin " + std::to_string(pin);
      pins[pin] = {x, y};
      return {};
    case 4:
      if (pin >= pins.size()) return "0x56 remove of pin " + std::to_string(pin);
      // The pins after it move down one number, so the next edit must use the new numbering.
      pins.erase(pins.begin() + long(pin));
      return {};
    case 5: pins.clear(); return {};
    case 6: course->editing = !course->editing; return {};
    default: return "0x56 command " + std::to_string(command);
  }
}

void AddDesktopDemo(Script& script, const DemoWorld& world) {
  // A copy of the login position: the map item and the pointer are placed from it, wherever the
  // player has walked since.
  const LoginConfirm player = world.player;
  auto course = std::make_shared<DemoCourse>();
  AddResponder(script, 0xAD, [player, course](const Packet& request) {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid) return std::vector<Packet>{};
    if (said.text == u"course") {
      WorldItem map{kDemoCourseMap, kMapGraphic, 1, uint16_t(player.x - 1), uint16_t(player.y + 2),
                    int8_t(player.z)};
      // Asking again discards earlier edits and turns editing off, so the shard's course matches
      // the three pins sent below.
      course->pins = {{40, 40}, {160, 60}, {220, 170}};
      course->editing = false;
      std::vector<Packet> out = {BuildWorldItem(map),
                                 BuildCourseMap(kDemoCourseMap, kDemoCourseArt, kDemoCourseBounds, kDemoCourseWidth,
                                                kDemoCourseHeight)};
      for (const auto& [x, y] : course->pins) out.push_back(BuildMapPins(kDemoCourseMap, 1, 0, x, y));
      return out;
    }
    if (said.text == u"quest") return std::vector<Packet>{BuildQuestPointer(true, uint16_t(player.x + 6), player.y)};
    if (said.text == u"quest off") return std::vector<Packet>{BuildQuestPointer(false, 0, 0)};
    return std::vector<Packet>{};
  });
  AddResponder(script, 0x56, [course](const Packet& edit) {
    const std::string fault = CheckMapEdit(edit, course.get());
    // A refused edit is answered as a server answers one it does not allow.
    if (!fault.empty()) return std::vector<Packet>{BuildMapPins(kDemoCourseMap, 8, 0, 0, 0)};
    // CheckMapEdit has already flipped the flag, so this sends the new state: after "course" the
    // first toggle answers 1, the next 0. Reading byte 5 relies on the length check passed above.
    if (edit[5] == 6) return std::vector<Packet>{BuildMapPins(kDemoCourseMap, kEditAnswer, course->editing, 0, 0)};
    return std::vector<Packet>{};
  });
}

}  // namespace shard
