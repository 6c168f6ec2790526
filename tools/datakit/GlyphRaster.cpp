/*
 * Opens outline font faces on first use and turns single characters into coverage bitmaps with
 * their placement. The size, metrics and glyph calls fetch their face through one shared cache,
 * which reads the file from the current folder and keeps its bytes beside the open handle.
 * Changing the folder closes that cache, so the next call loads afresh. Built without the library,
 * the three query functions answer false and leave their outputs alone.
 */
#include "tools/datakit/GlyphRaster.h"

#include <map>
#include <memory>

#include "platform/platform.h"

#if KO_DATAKIT_FREETYPE
// The library's own standard-library header names the unbounded string
// calls our common header bans; its public headers need only the macros
// below, so that header is stood in for here.
#include <climits>
#include <csetjmp>
#define FTSTDLIB_H_
// The define above is that header's include guard, so its body is skipped; these names must stand
// before the first FreeType include.
#define ft_ptrdiff_t ptrdiff_t
#define FT_CHAR_BIT CHAR_BIT
#define FT_USHORT_MAX USHRT_MAX
#define FT_INT_MAX INT_MAX
#define FT_INT_MIN INT_MIN
#define FT_UINT_MAX UINT_MAX
#define FT_LONG_MIN LONG_MIN
#define FT_LONG_MAX LONG_MAX
#define FT_ULONG_MAX ULONG_MAX
#define FT_LLONG_MAX LLONG_MAX
#define FT_LLONG_MIN LLONG_MIN
#define FT_ULLONG_MAX ULLONG_MAX
#define ft_memchr memchr
#define ft_memcmp memcmp
#define ft_memcpy memcpy
#define ft_memmove memmove
#define ft_memset memset
#define ft_strcmp strcmp
#define ft_strlen strlen
#define ft_strncmp strncmp
#define ft_strrchr strrchr
#define ft_strstr strstr
#define ft_jmp_buf jmp_buf
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace datakit {

namespace {

constexpr const char* kDefaultFontFolder = "/usr/share/fonts/truetype/dejavu";

std::string& FontFolder() {
  static std::string folder = kDefaultFontFolder;
  return folder;
}

const char* FileOf(KitFace face) {
  switch (face) {
    case KitFace::kSans: return "DejaVuSans.ttf";
    case KitFace::kSansBold: return "DejaVuSans-Bold.ttf";
    case KitFace::kSerif: return "DejaVuSerif.ttf";
    case KitFace::kSerifBold: return "DejaVuSerif-Bold.ttf";
    case KitFace::kMono: return "DejaVuSansMono.ttf";
    case KitFace::kSansCondensed: return "DejaVuSansCondensed.ttf";
  }
  return "DejaVuSans.ttf";
}

#if KO_DATAKIT_FREETYPE

// The library and the faces stay open for the program's life: the kit
// rasterises thousands of glyphs in one run.
class Faces {
 public:
  // Faces belong to the library, so they are closed while it is still open.
  ~Faces() {
    Forget();
    if (library_) FT_Done_FreeType(library_);
  }
  // Closes every face, so that the next use opens them from the folder again.
  void Forget() {
    // The handles go first, since clearing the map frees the bytes they read from.
    for (auto& [face, loaded] : faces_)
      if (loaded.handle) FT_Done_Face(loaded.handle);
    faces_.clear();
  }
  // Failures are remembered too: a library that did not start is not started again, and a face
  // that did not open keeps a null entry until Forget drops it.
  FT_Face Get(KitFace face) {
    if (!library_ && !tried_) {
      tried_ = true;
      if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    if (!library_) return nullptr;
    auto it = faces_.find(face);
    if (it != faces_.end()) return it->second.handle;
    // The file is read through the platform layer and handed over from
    // memory, which must outlive the face.
    Loaded& loaded = faces_[face];
    if (plat::ReadWholeFile(plat::JoinPath(FontFolder(), FileOf(face)), &loaded.bytes) && !loaded.bytes.empty() &&
        FT_New_Memory_Face(library_, loaded.bytes.data(), FT_Long(loaded.bytes.size()), 0, &loaded.handle) != 0)
      loaded.handle = nullptr;
    return loaded.handle;
  }

 private:
  FT_Library library_ = nullptr;
  bool tried_ = false;
  struct Loaded {
    std::vector<uint8_t> bytes;
    FT_Face handle = nullptr;
  };
  std::map<KitFace, Loaded> faces_;
};

Faces& TheFaces() {
  static Faces faces;
  return faces;
}

#endif

}  // namespace

void SetRasterFontFolder(const std::string& folder) {
  FontFolder() = folder.empty() ? std::string(kDefaultFontFolder) : folder;
#if KO_DATAKIT_FREETYPE
  TheFaces().Forget();
#endif
}

bool RasterAvailable(KitFace face) {
#if KO_DATAKIT_FREETYPE
  return TheFaces().Get(face) != nullptr;
#else
  (void)face;
  return false;
#endif
}

bool RasterMetrics(KitFace face, int32_t pixelSize, int32_t* ascent, int32_t* descent) {
#if KO_DATAKIT_FREETYPE
  FT_Face f = TheFaces().Get(face);
  // A width of 0 means the same as the height. The metrics are in 64ths of a pixel and are rounded
  // up so that no row is lost: an ascender of 700 gives 763 >> 6 = 11, a descender of -200 gives
  // 263 >> 6 = 4.
  if (!f || FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelSize)) != 0) return false;
  *ascent = int32_t((f->size->metrics.ascender + 63) >> 6);
  *descent = int32_t((-f->size->metrics.descender + 63) >> 6);
  return true;
#else
  (void)face, (void)pixelSize, (void)ascent, (void)descent;
  return false;
#endif
}

// The size is set on the shared face at each call, so no earlier call's size carries over. `out`
// is written only on success.
bool RasterGlyphOf(KitFace face, int32_t pixelSize, char32_t code, bool mono, RasterGlyph* out, int32_t pixelWidth) {
#if KO_DATAKIT_FREETYPE
  FT_Face f = TheFaces().Get(face);
  if (!f || FT_Set_Pixel_Sizes(f, FT_UInt(pixelWidth), FT_UInt(pixelSize)) != 0) return false;
  const FT_UInt index = FT_Get_Char_Index(f, FT_ULong(code));
  // Index 0 is the face's missing-glyph shape, refused here so that no placeholder box is drawn as
  // a letter.
  if (index == 0) return false;
  const FT_Int32 flags = mono ? FT_LOAD_RENDER | FT_LOAD_TARGET_MONO : FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;
  if (FT_Load_Glyph(f, index, flags) != 0) return false;
  // The slot belongs to the face and is overwritten by its next load, hence the copy into `g`.
  const FT_GlyphSlot slot = f->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  RasterGlyph g;
  g.width = int32_t(bm.width);
  g.height = int32_t(bm.rows);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  // Rounded to the nearest pixel: 470 gives 502 >> 6 = 7, 480 gives 512 >> 6 = 8.
  g.advance = int32_t((slot->advance.x + 32) >> 6);
  // A space has an empty bitmap: the coverage stays empty, yet the advance counts and the call
  // succeeds.
  g.coverage.assign(size_t(g.width) * size_t(g.height), 0);
  for (int32_t y = 0; y < g.height; ++y) {
    // Rows are stepped by pitch, as their length in bytes can differ from the width.
    const uint8_t* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
    for (int32_t x = 0; x < g.width; ++x) {
      uint8_t c = 0;
      // One-bit rows hold eight pixels a byte, leftmost in the high bit: x = 10 reads byte 1 with
      // mask 0x20.
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) c = (row[x / 8] & (0x80 >> (x & 7))) ? 255 : 0;
      else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) c = row[x];
      g.coverage[size_t(y) * size_t(g.width) + size_t(x)] = c;
    }
  }
  *out = std::move(g);
  return true;
#else
  (void)face, (void)pixelSize, (void)code, (void)mono, (void)out, (void)pixelWidth;
  return false;
#endif
}

}  // namespace datakit
