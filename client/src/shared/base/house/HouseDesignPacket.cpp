/*
 * Turns a house design packet into a component list and puts it in force. HandleHouseDesign reads
 * the header, drops the packet unless the house is known, and makes a list with the anchor at
 * record 0 and room for the announced count. The compression byte then picks a decoder; each one
 * passes its components through Store with a running record number that starts at 1. The number
 * returned cuts the list down to what was really found. The list is stored first, then the design
 * state is told, and the acknowledgement goes out last.
 */
#include "house/HouseDesignPacket.h"

#include <zlib.h>

#include <algorithm>

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "data/MultiCache.h"
#include "data/MultiLayouts.h"
#include "house/HouseServices.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "src/ByteReader.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr size_t kRecordBytes = 5;       // u16 graphic, i8 x, y, z
constexpr uint8_t kPlaneRecords = 0, kPlaneFlatRecords = 1, kPlaneGrid = 2;
constexpr uint16_t kAnchorGraphic = 1;

// The bytes a zlib stream inflates to, at most `size` of them; a stream
// that is cut short or corrupt gives what came out before the fault.
std::vector<uint8_t> Inflate(const uint8_t* data, size_t length, size_t size) {
  std::vector<uint8_t> out(size);
  if (size == 0 || length == 0) return {};
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(length);
  z.next_out = out.data();
  z.avail_out = uInt(size);
  // One call is enough because the output already has its full permitted size. The return code is
  // not needed: total_out counts the bytes written however the call ended, and the vector shrinks
  // to that.
  inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

// Stores a component at the next record number while the design has room;
// the number moves on either way, so that the caller sees how many the
// server described.
void Store(std::vector<MultiDesignComponent>* design, size_t* next, const MultiDesignComponent& c) {
  if (*next < design->size()) (*design)[*next] = c;
  ++*next;
}

// Records of 5 bytes (or 4 with z from the plane) until the bytes are used
// up; a record cut by the end keeps zeros for its missing fields.
void DecodeRecordPlane(std::vector<MultiDesignComponent>* design, size_t* next, const uint8_t* data, size_t size,
                   bool zInRecord, int16_t planeZ) {
  ByteReader in(data, size);
  while (!in.atEnd()) {
    MultiDesignComponent c;
    c.graphic = in.ReadU16BE();
    c.x = in.ReadS8();
    c.y = in.ReadS8();
    c.z = zInRecord ? in.ReadS8() : planeZ;
    Store(design, next, c);
  }
}

// One 16-bit graphic per cell of the rectangle, column by column; 0 leaves
// the cell empty and takes no record number.
void DecodeGridPlane(std::vector<MultiDesignComponent>* design, size_t* next, const uint8_t* data, size_t size,
                uint8_t index, MultiBounds b) {
  // The cell of a graphic follows from its place in the data, so the column length must match the
  // sender's. For a layout of -3 to 3 both ways, plane 0 has 8 rows (-3 to 4), planes 1 to 4 have
  // 6 (-2 to 3) and higher planes 7.
  if (index == 0) {
    b.maxY += 1;
  } else if (index <= 4) {
    b.minX += 1;
    b.minY += 1;
  }
  // A layout one row deep has no rows left on planes 1 to 4. Without this return each graphic
  // would open a new column.
  if (b.minY > b.maxY) return;
  const int16_t z = DesignPlaneZ(index);
  int32_t x = b.minX, y = b.minY;
  ByteReader in(data, size);
  while (in.remaining() >= 2) {
    const uint16_t graphic = in.ReadU16BE();
    if (graphic) Store(design, next, MultiDesignComponent{graphic, 0, int16_t(x), int16_t(y), z});
    if (++y > b.maxY) {
      y = b.minY;
      ++x;
    }
  }
}

}  // namespace

int16_t DesignPlaneZ(uint8_t index) {
  // Indexes 1 to 4 and 5 to 8 share the same four storey heights, 20 apart from 7 up. The mask
  // keeps a larger index inside the table.
  static constexpr int16_t kZ[16] = {0, 7, 27, 47, 67, 7, 27, 47, 67, 0, 0, 0, 0, 0, 0, 0};
  return kZ[index & 15];
}

bool GetMultiBounds(MultiBounds* out, int32_t multi, bool keep) {
  std::vector<MultiLayoutRecord> records;
  if (multi == -1 || !MvizaRenager::getMultiComponents(multi, &records)) return false;
  MultiBounds b;
  // The bounds start at zero, so they take in the base point even when no record stands there:
  // records at x 2 to 5 give 0 to 5.
  for (const MultiLayoutRecord& r : records) {
    b.minX = std::min<int32_t>(b.minX, r.x);
    b.minY = std::min<int32_t>(b.minY, r.y);
    b.maxX = std::max<int32_t>(b.maxX, r.x);
    b.maxY = std::max<int32_t>(b.maxY, r.y);
  }
  if (!keep) b.maxY += 1;
  *out = b;
  return true;
}

size_t DecodeDesignRecords(std::vector<MultiDesignComponent>* design, const uint8_t* data, size_t size) {
  // Records the data does not reach are not described at all: they stay
  // out of the design rather than becoming empty components.
  const size_t described = std::min(design->size() - 1, (size + kRecordBytes - 1) / kRecordBytes);
  size_t next = 1;
  // The design must already hold its anchor, since the room is its size less one. With room for 3
  // records, 12 bytes describe 3, the last one cut short; of 30 bytes only the first 15 are read.
  DecodeRecordPlane(design, &next, data, std::min(size, described * kRecordBytes), true, 0);
  return next;
}

size_t DecodeCompressedDesignRecords(std::vector<MultiDesignComponent>* design, const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  const uint16_t unpacked = in.ReadU16BE();
  const uint16_t packed = in.ReadU16BE();
  if (in.failed()) return 1;
  const std::vector<uint8_t> records = Inflate(in.current(), std::min<size_t>(packed, in.remaining()), unpacked);
  return DecodeDesignRecords(design, records.data(), records.size());
}

size_t DecodeDesignPlanes(std::vector<MultiDesignComponent>* design, const uint8_t* data, size_t size,
                          int32_t multi) {
  MultiBounds bounds;
  const bool haveBounds = GetMultiBounds(&bounds, multi, true);
  ByteReader in(data, size);
  const uint8_t planes = in.ReadU8();
  size_t next = 1;
  for (uint8_t p = 0; p < planes && !in.atEnd(); ++p) {
    const uint8_t h0 = in.ReadU8(), h1 = in.ReadU8(), h2 = in.ReadU8(), h3 = in.ReadU8();
    if (in.failed()) break;
    const uint8_t type = h0 >> 4, index = h0 & 15;
    // Each size has its low 8 bits in a byte of its own and its high 4 bits in half of h3. Header
    // bytes 0x21, 0x90, 0x40, 0x10 mean type 2, index 1, 400 bytes unpacked and 64 packed.
    const size_t unpacked = size_t(h1) | (size_t(h3 >> 4) << 8);
    const size_t packed = std::min(size_t(h2) | (size_t(h3 & 15) << 8), in.remaining());
    const uint8_t* bytes = in.current();
    // Skipped before the type is looked at, so that a plane of an unknown type does not throw off
    // the next header.
    in.skip(packed);
    if (type > kPlaneGrid) continue;
    const std::vector<uint8_t> plane = Inflate(bytes, packed, unpacked);
    if (type == kPlaneRecords)
      DecodeRecordPlane(design, &next, plane.data(), plane.size(), true, 0);
    else if (type == kPlaneFlatRecords)
      DecodeRecordPlane(design, &next, plane.data(), plane.size(), false, DesignPlaneZ(index));
    else if (haveBounds)
      DecodeGridPlane(design, &next, plane.data(), plane.size(), index, bounds);
  }
  return next;
}

bool HandleHouseDesign(const uint8_t* payload, size_t size) {
  ByteReader in(payload, size);
  const uint8_t compression = in.ReadU8();
  const uint8_t acknowledge = in.ReadU8();
  const uint32_t serial = in.ReadU32BE();
  const int32_t revision = int32_t(in.ReadU32BE());
  const uint16_t count = in.ReadU16BE();
  const uint16_t dataLength = in.ReadU16BE();
  if (in.failed()) {
    KOReport::warning("HandleHouseDesign: the house design needs 14 header bytes, found %zu; ignored.\n", size);
    return false;
  }
  const uint8_t* data = in.current();
  const size_t dataSize = std::min<size_t>(dataLength, in.remaining());

  CDynamicObj* house = FindObjectBySerial(serial);
  if (!IsLivePointer(house) || compression > kDesignPlanes) return false;

  std::vector<MultiDesignComponent> design(size_t(count) + 1);
  design[0] = MultiDesignComponent{kAnchorGraphic, 0, 0, 0, 0};
  // Stays 1 for the encoding without components, and for planes when the house has no component
  // list; the design is then the anchor alone.
  size_t found = 1;
  if (compression == kDesignPlainRecords) {
    found = DecodeDesignRecords(&design, data, dataSize);
  } else if (compression == kDesignCompressedRecords) {
    found = DecodeCompressedDesignRecords(&design, data, dataSize);
  } else if (compression == kDesignPlanes && house->multiComponents) {
    found = DecodeDesignPlanes(&design, data, dataSize, house->multiComponents->multiNumber);
    // The plane decoders go on counting past the room they have, so this can happen; the surplus
    // was not stored and the list keeps its full length.
    if (found > design.size())
      KOReport::error("House design has too many parts in description (Id:%d, Expected:%d, Found:%d\n)",
                      int(serial), int(design.size()), int(found));
  }
  if (found < design.size()) design.resize(found);

  // Stored before the notice goes out, because the state's views, counts and grid are to follow
  // the new list.
  StoreHouseDesign(serial, revision, std::move(design));
  HouseDesignServicesSlot::Get().DesignChanged(serial);
  if (acknowledge) {
    const uint32_t player = WorldLists::player ? WorldLists::player->serial() : 0;
    NetServicesSlot::Get().SendPacket(BuildEncodedCommand(player, kDesignAcknowledgeCommand, {}));
  }
  return true;
}
