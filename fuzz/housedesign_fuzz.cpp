// The house design packet (0xD8) with valid zlib data, so that what the
// input steers reaches the record and plane decoders behind the inflation:
// the first bytes choose the compression (plain, compressed, planes), the
// acknowledgement and the component count; the rest is the records, or a
// list of planes (a header byte, a length byte and the plane's bytes), each
// compressed here before it is framed. The house is the kit's multi.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/KOCfg.h"
#include "data/MultiCache.h"
#include "house/HouseDesignPacket.h"
#include "support/FuzzSupport.h"
#include "tools/datakit/DataKit.h"
#include "tools/datakit/RecordWriter.h"
#include "world/MultiComponents.h"
#include "world/ObjectManager.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"

namespace {

constexpr uint32_t kHouseSerial = 0x40004001;

std::vector<uint8_t> Compress(const uint8_t* data, size_t size) {
  uLongf packed = compressBound(uLong(size));
  std::vector<uint8_t> out(packed);
  if (compress2(out.data(), &packed, data, uLong(size), Z_BEST_SPEED) != Z_OK) return {};
  out.resize(packed);
  return out;
}

void Put16(std::vector<uint8_t>* b, uint16_t v) {
  b->push_back(uint8_t(v >> 8));
  b->push_back(uint8_t(v));
}

// The planes: a count byte, then per plane its four header bytes (type and
// index, the low bytes of both sizes, their high nibbles) and its bytes.
std::vector<uint8_t> Planes(fuzz::Input& in) {
  std::vector<uint8_t> out = {0};
  while (in.size > 0 && out[0] < 0xFF) {
    const uint8_t header = in.TakeU8();
    const size_t length = std::min<size_t>(in.TakeU8(), in.size);
    const std::vector<uint8_t> packed = Compress(in.data, length);
    in.data += length;
    in.size -= length;
    if (packed.size() > 0xFFF) continue;
    out.push_back(header);
    out.push_back(uint8_t(length));
    out.push_back(uint8_t(packed.size()));
    out.push_back(uint8_t((length >> 8) << 4 | (packed.size() >> 8)));
    out.insert(out.end(), packed.begin(), packed.end());
    ++out[0];
  }
  return out;
}

void Init() {
  fuzz::StartKitInstallation();
  AllocateTileData();
  g_Config.houseCacheSize = 300;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once(Init);
  fuzz::Input in{data, size};
  const uint8_t steer = in.TakeU8();
  const uint8_t compression = steer % 4;
  const uint8_t acknowledge = (steer >> 2) & 1;
  const uint16_t count = in.TakeU16();

  std::vector<uint8_t> body;
  if (compression == kDesignCompressedRecords) {
    const std::vector<uint8_t> packed = Compress(in.data, in.size);
    Put16(&body, uint16_t(std::min<size_t>(in.size, 0xFFFF)));
    Put16(&body, uint16_t(std::min<size_t>(packed.size(), 0xFFFF)));
    body.insert(body.end(), packed.begin(), packed.end());
  } else if (compression == kDesignPlanes) {
    body = Planes(in);
  } else {
    body.assign(in.data, in.data + in.size);
  }
  std::vector<uint8_t> payload = {compression, acknowledge};
  for (int s = 24; s >= 0; s -= 8) payload.push_back(uint8_t(kHouseSerial >> s));
  for (int s = 24; s >= 0; s -= 8) payload.push_back(uint8_t(7 >> s));
  Put16(&payload, count);
  Put16(&payload, uint16_t(std::min<size_t>(body.size(), 0xFFFF)));
  payload.insert(payload.end(), body.begin(), body.end());

  fuzz::Run([&] {
    CDynamicObj* house = NewDynamicObj(kHouseSerial, 1, 0);
    UpdateMultiPosition(house, MapPoint{300, 310, 5}, datakit::kKitHouseMulti);
    HandleHouseDesign(payload.data(), payload.size());
  });
  CObjectManager::ClearWorld();
  MultiCache::clear();
  return 0;
}
