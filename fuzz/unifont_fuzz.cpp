// The Unicode fonts ("unifont.mul", "unifont1.mul", "unifont2.mul"):
// glyphs measured, wrapped and drawn in every style, with colour codes.
#include <string>

#include "app/WideText.h"
#include "data/UniFont.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static fuzz::Canvas canvas;
  fuzz::StartFileManager();
  // Unmapped before the files are written again under the maps.
  UnicodeFontResetForTests();
  for (const char* name : {"unifont.mul", "unifont1.mul", "unifont2.mul"}) fuzz::WriteInstallFile(name, data, size);

  // A text with colour codes, and one read from the input's first bytes
  // (which are also the glyph offsets of the first units).
  std::u16string texts[2] = {u"^#00FF00green ^Mline\nsecond line that wraps ^", u""};
  for (size_t i = 0; i + 1 < size && i < 256; i += 2) {
    const char16_t unit = char16_t(data[i] | data[i + 1] << 8);
    if (unit == 0) break;
    texts[1].push_back(unit);
  }
  fuzz::Run([&] {
    LoadUnicodeFont();
    UnicodeSetColorCodes(1);
    for (uint32_t style : {0u, kUniStyleFont2, kUniStyleFont0 | kUniStyleItalic, kUniStyleBold | kUniStyleUnderline}) {
      UnicodeSetStyle(style);
      UnicodeSetShadedText(style & kUniStyleBold);
      for (const std::u16string& text : texts) {
        int32_t w = 0, h = 0, b = 0;
        UnicodeStringWidth(text.c_str());
        UnicodeCharsInWidth(text.c_str(), 40);
        UnicodeCalcInfo(text.c_str(), &w, &h, &b);
        UnicodeCalcInfoWrap(text.c_str(), 50, &w, &h, &b);
        UnicodeFindWrapPoint(text.c_str(), 30);
        UnicodeGetStringWrapEndXY(int32_t(text.size()), text.c_str(), 45, &w, &h);
        // The cut measures the text again for every unit it drops: the
        // short text is enough.
        if (text.size() < 64) UnicodeTruncateToFit(text.c_str(), 60, 50, 30);
        UnicodeDrawString(canvas.data(), fuzz::Canvas::kWidth, text.c_str(), -4, -5, 0x7FFF, canvas.clip);
        UnicodeDrawStringSelected(canvas.data(), fuzz::Canvas::kWidth, text.c_str(), 150, 112, 0x1234, canvas.clip,
                                  0x4321, 2, 9);
        UnicodeDrawStringEllips(canvas.data(), fuzz::Canvas::kWidth, text.c_str(), 140, 60, 1, canvas.clip);
        UnicodeDrawStringWrap(canvas.data(), 80, fuzz::Canvas::kWidth, text.c_str(), 10, 100, 2, canvas.clip, true);
        UnicodeDrawStringWrapSelected(canvas.data(), 70, fuzz::Canvas::kWidth, text.c_str(), 140, 10, 3,
                                      canvas.clip, 4, 0, 40);
      }
      UnicodeRestoreStyle();
    }
    UnicodeSetShadedText(false);
  });
  return 0;
}
