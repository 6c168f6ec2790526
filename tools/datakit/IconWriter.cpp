// The icon: an isometric land tile, grass over earth, the way the world's
// ground is drawn, with a golden sun above it. Everything is measured in
// parts of the size, so every size shows the same picture; each pixel is
// sampled four times so that the edges stay smooth at 16 pixels.
#include "tools/datakit/IconWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace datakit {

namespace {

struct Rgba {
  float r, g, b, a;
};

// The colour at a point of the unit square (x right, y down), transparent
// outside the picture.
Rgba IconAt(float x, float y) {
  // The tile's top face: a diamond centred at (0.5, 0.62), half-width 0.46,
  // half-height 0.23; its sides drop 0.12 below the lower edges.
  const float cx = 0.5f, cy = 0.62f, hw = 0.46f, hh = 0.23f, depth = 0.12f;
  const float top = std::fabs(x - cx) / hw + std::fabs(y - cy) / hh;
  if (top <= 1.0f) {
    // The grass, lighter toward the upper left, darker on the rim.
    const float light = 1.0f - 0.25f * (x + y - 0.6f);
    if (top > 0.9f) return {0.16f, 0.36f, 0.12f, 1};
    return {0.30f * light, 0.62f * light, 0.20f * light, 1};
  }
  // The earth below the lower edges: left side darker than the right.
  if (std::fabs(x - cx) <= hw) {
    const float edge = cy + hh * (1.0f - std::fabs(x - cx) / hw);
    if (y > edge - 0.01f && y <= edge + depth) return x < cx ? Rgba{0.42f, 0.27f, 0.14f, 1} : Rgba{0.55f, 0.36f, 0.19f, 1};
  }
  // The sun: a disc with a rim.
  const float sx = x - 0.5f, sy = y - 0.24f;
  const float d = std::sqrt(sx * sx + sy * sy);
  if (d <= 0.16f) return d > 0.135f ? Rgba{0.80f, 0.52f, 0.08f, 1} : Rgba{0.99f, 0.80f, 0.22f, 1};
  return {0, 0, 0, 0};
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

}  // namespace

std::vector<uint8_t> DrawIcon(int size) {
  std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
  constexpr float kSamples[2] = {0.25f, 0.75f};
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (float oy : kSamples)
        for (float ox : kSamples) {
          const Rgba c = IconAt((float(px) + ox) / float(size), (float(py) + oy) / float(size));
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      uint8_t* p = &rgba[(size_t(py) * size_t(size) + size_t(px)) * 4];
      // Colours are averaged over the covered samples only (not
      // premultiplied), the coverage is the alpha.
      const float cover = a > 0 ? a : 1;
      p[0] = uint8_t(std::lround(std::clamp(r / cover, 0.0f, 1.0f) * 255));
      p[1] = uint8_t(std::lround(std::clamp(g / cover, 0.0f, 1.0f) * 255));
      p[2] = uint8_t(std::lround(std::clamp(b / cover, 0.0f, 1.0f) * 255));
      p[3] = uint8_t(std::lround(a / 4 * 255));
    }
  }
  return rgba;
}

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutU32(header, uint32_t(width));
  PutU32(header, uint32_t(height));
  // 8 bits a sample, colour type 6 (RGBA), deflate, adaptive filtering, no
  // interlace.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  PutChunk(out, "IHDR", header);
  // Every row with filter 0 (none) in front.
  const size_t stride = size_t(width) * 4;
  std::vector<uint8_t> rows;
  rows.reserve((stride + 1) * size_t(height));
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    rows.insert(rows.end(), rgba.begin() + ptrdiff_t(stride * size_t(y)), rgba.begin() + ptrdiff_t(stride * size_t(y + 1)));
  }
  uLongf packedSize = compressBound(uLong(rows.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
  packed.resize(packedSize);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

bool WriteIcon(const std::string& path, int size, std::string* error) {
  if (size < 1 || size > kMaxIconSize) {
    *error = "icon size " + std::to_string(size) + " is not within 1.." + std::to_string(kMaxIconSize);
    return false;
  }
  const std::vector<uint8_t> png = EncodePng(DrawIcon(size), size, size);
  if (png.empty() || !plat::WriteWholeFile(path, png.data(), png.size())) {
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace datakit
