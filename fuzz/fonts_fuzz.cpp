// "fonts.mul" and the patch file's fonts, measured and drawn with texts
// that wrap, overflow and end in an ellipsis.
#include <string>

#include "data/FontManager.h"
#include "support/FuzzSupport.h"

namespace {

// Runs once on the loaded fonts and again after a patch is applied; the measured sizes are
// discarded, since only the calls themselves matter.
void UseFonts(fuzz::Canvas& canvas) {
  // The 300 W's offer no space to break at, unlike the first text; the others bring high bytes,
  // control characters and an empty string.
  const std::string texts[] = {"Hello world, a text that wraps over lines", std::string(300, 'W'),
                               "\xE9\xFF\x80 \x1F\x7F", ""};
  // Both ends are inclusive, so -1 and kFontCount try the numbers just outside 0 to kFontCount -
  // 1.
  for (int32_t font = -1; font <= kFontCount; ++font) {
    for (const std::string& text : texts) {
      int32_t w = 0, h = 0, b = 0;
      FontManager::CalcInfo(font, text.c_str(), &w, &h, &b);
      FontManager::CalcInfoWrap(font, text.c_str(), 60, &w, &h, &b, 4);
      FontManager::FindWrapPoint(font, text.c_str(), 50);
      FontManager::TruncateToFit(font, text.c_str(), 80, 70, 40);
      FontManager::GetStringWrapEndXY(font, int32_t(text.size()), text.c_str(), 70, &w, &h);
      // The negative x starts the text left of column 0, which exercises the clip.
      FontManager::Drawstring(-3, 10, font, 5, text.c_str(), canvas.data(), fuzz::Canvas::kWidth, canvas.clip);
      FontManager::DrawstringBuf(150, 110, font, 0, text.c_str(), 90, canvas.data(), fuzz::Canvas::kWidth,
                                 canvas.clip, 2, 0, true);
      FontManager::DrawStringBufEllips(10, 115, font, 1, text.c_str(), canvas.data(), fuzz::Canvas::kWidth,
                                       canvas.clip);
    }
    FontManager::DrawWideStringBufEllips(120, 60, font, 3, u"wide \u00E9\u4E00 text", canvas.data(),
                                         fuzz::Canvas::kWidth, canvas.clip);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static fuzz::Canvas canvas;
  fuzz::Run([&] {
    FontManager::ResetForTests();
    FontManager::LoadFontsFrom(data, size);
    UseFonts(canvas);
    // A new reader starts at byte 0, so the same input serves as font file and as patch; if no
    // patch can be read, the second pass is skipped.
    ByteReader r(data, size);
    FontPatch patch;
    if (ReadFontPatch(r, &patch)) {
      FontManager::ApplyPatch(patch);
      UseFonts(canvas);
    }
  });
  return 0;
}
