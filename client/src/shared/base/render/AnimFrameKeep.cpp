#include "render/AnimFrameKeep.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "data/DataChanges.h"
#include "render/Spans.h"

namespace {

// What the kept frames may hold; past it they are all forgotten at the next
// lookup (a few hundred people in a dozen hues take well under a megabyte).
constexpr size_t kKeptBytesLimit = 16u << 20;

// A frame is its runs' bytes up to the group's end: two groups may share the
// bytes of a frame but end in different places.
struct FrameKey {
  const uint8_t* runs;
  size_t size;
  bool operator==(const FrameKey&) const = default;
};
struct FrameKeyHash {
  size_t operator()(const FrameKey& k) const {
    return std::hash<const void*>()(k.runs) ^ (std::hash<size_t>()(k.size) * 0x9E3779B97F4A7C15ull);
  }
};

struct Kept {
  bool on = true;
  uint64_t stamp = 0;
  uint64_t generation = 1;
  size_t bytes = 0;
  std::unordered_map<FrameKey, std::unique_ptr<KeptAnimFrame>, FrameKeyHash> frames;
  // A table in front of the map, one frame per slot by the key's hash: a
  // redraw finds the same few hundred frames again and again, and the map's
  // nodes are scattered over memory.
  struct Front {
    FrameKey key{nullptr, 0};
    KeptAnimFrame* frame = nullptr;
  };
  static constexpr size_t kFrontBits = 10;
  std::vector<Front> front = std::vector<Front>(size_t(1) << kFrontBits);

  static size_t Slot(const FrameKey& k) {
    return size_t(((uintptr_t(k.runs) ^ (k.size << 20)) * 0x9E3779B97F4A7C15ull) >> (64 - kFrontBits));
  }
  void Clear() {
    ++generation;
    frames.clear();
    bytes = 0;
    std::fill(front.begin(), front.end(), Front{});
  }
};

Kept& TheKept() {
  static Kept kept;
  return kept;
}

uint16_t Converted(uint16_t colour, const uint16_t* ramp, uint32_t mode) {
  if (!ramp) return colour;
  if (mode == kAnimFlagPartial) return IsGreyPixel(colour) ? ramp[RedOf(colour)] : colour;
  return ramp[RedOf(colour)];
}

}  // namespace

size_t KeptAnimFrame::Bytes() const {
  size_t n = sizeof *this + rowRuns.size() * sizeof(uint32_t) + runs.size() * sizeof(Run) + indexes.size();
  for (const auto& c : colours) n += sizeof *c + (c->pixels.size() + c->mirrored.size()) * sizeof(uint16_t);
  return n;
}

const uint16_t* KeptAnimFrame::ColoursFor(AnimPalette palette, const uint16_t* ramp, uint32_t mode, bool mirrored) {
  if (!ramp) mode = 0;
  constexpr size_t kRampBytes = sizeof(Colours::ramp);
  Colours* set = nullptr;
  for (size_t i = 0; i < colours.size() && !set; ++i) {
    const ColoursKey& k = colourKeys[i];
    if (k.palette == palette.bytes && k.rampAt == ramp && k.mode == mode &&
        (!ramp || memcmp(colours[i]->ramp, ramp, kRampBytes) == 0))
      set = colours[i].get();
  }
  if (!set) {
    std::unique_ptr<Colours> made = std::make_unique<Colours>();
    made->palette = palette.bytes;
    made->rampAt = ramp;
    made->mode = mode;
    if (ramp) memcpy(made->ramp, ramp, kRampBytes);
    set = made.get();
    TheKept().bytes += sizeof *made;
    const ColoursKey key{made->palette, made->rampAt, made->mode};
    if (colours.size() < kMaxColourSets) {
      colourKeys[colours.size()] = key;
      colours.push_back(std::move(made));
    } else {
      colourKeys[nextColours] = key;
      colours[nextColours] = std::move(made);
      nextColours = (nextColours + 1) % kMaxColourSets;
    }
  }
  std::vector<uint16_t>& pixels = mirrored ? set->mirrored : set->pixels;
  if (pixels.size() == indexes.size()) return pixels.data();
  // One conversion per palette entry, then one per pixel.
  uint16_t table[kAnimPaletteEntries];
  for (int32_t i = 0; i < kAnimPaletteEntries; ++i)
    table[i] = Converted(palette[size_t(i)], set->rampAt ? set->ramp : nullptr, mode);
  pixels.resize(indexes.size());
  for (const Run& run : runs)
    for (int32_t i = 0; i < run.count; ++i)
      pixels[run.at + uint32_t(i)] = table[indexes[run.at + uint32_t(mirrored ? run.count - 1 - i : i)]];
  TheKept().bytes += pixels.size() * sizeof(uint16_t);
  return pixels.data();
}

void DecodeAnimFrame(const AnimFrame& frame, KeptAnimFrame* out) {
  *out = KeptAnimFrame{};
  AnimRunWalker walker(frame);
  AnimRun run;
  std::vector<int32_t> rows;
  while (walker.Next(&run)) {
    if (!rows.empty() && run.y < rows.back()) out->ordered = false;
    rows.push_back(run.y);
    out->runs.push_back(KeptAnimFrame::Run{run.x, -run.x - run.count, run.count, uint32_t(out->indexes.size())});
    out->left = out->runs.size() == 1 ? run.x : std::min(out->left, run.x);
    out->right = out->runs.size() == 1 ? run.x + run.count : std::max(out->right, run.x + run.count);
    out->indexes.insert(out->indexes.end(), run.indexes, run.indexes + run.count);
  }
  if (!out->ordered || rows.empty()) return;
  // Rows are 10-bit numbers, so the index has at most 1,024 rows.
  out->firstRow = rows.front();
  out->rowRuns.assign(size_t(rows.back() - rows.front() + 2), 0);
  size_t n = 0;
  for (int32_t r = out->firstRow; r <= rows.back() + 1; ++r) {
    while (n < rows.size() && rows[n] < r) ++n;
    out->rowRuns[size_t(r - out->firstRow)] = uint32_t(n);
  }
}

KeptAnimFrame* FindKeptAnimFrame(const AnimFrame& frame) {
  Kept& kept = TheKept();
  const uint64_t now = DataChanges::Count();
  if (!kept.on || frame.stamp == 0 || frame.stamp != now || !frame.runs) return nullptr;
  if (kept.stamp != now || kept.bytes > kKeptBytesLimit) {
    kept.Clear();
    kept.stamp = now;
  }
  const FrameKey key{frame.runs, frame.size};
  Kept::Front& front = kept.front[Kept::Slot(key)];
  if (front.frame && front.key == key) return front.frame;
  std::unique_ptr<KeptAnimFrame>& slot = kept.frames[key];
  if (!slot) {
    slot = std::make_unique<KeptAnimFrame>();
    DecodeAnimFrame(frame, slot.get());
    kept.bytes += slot->Bytes();
  }
  front = Kept::Front{key, slot.get()};
  return slot.get();
}

void ClearKeptAnimFrames() {
  TheKept().Clear();
  TheKept().stamp = 0;
}

void SetAnimFrameKeeping(bool on) {
  if (TheKept().on != on) ++TheKept().generation;
  TheKept().on = on;
}

uint64_t KeptAnimFrameGeneration() { return TheKept().generation; }

size_t KeptAnimFrameCount() { return TheKept().frames.size(); }
size_t KeptAnimFrameBytes() { return TheKept().bytes; }
