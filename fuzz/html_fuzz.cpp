// The HTML subset of server texts (gumps, profiles, mail): parsed under a
// few flag words, laid out, drawn into a canvas whose guard band must stay
// untouched, and asked for characters, carets and links, on the data kit's
// fonts. The input is UTF-16, low byte first.
#include <string>

#include "gumps/HTMLDocument.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartKitInstallation();
  static fuzz::Canvas canvas;
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text.push_back(char16_t(data[i] | data[i + 1] << 8));
  const uint32_t flagWords[] = {0, kHtmlReadOnly | kHtmlOutline | kHtmlFill, kHtmlPlainText | kHtmlEllipsis,
                                kHtmlShrink | kHtmlAllItalic | kHtmlNoLinks, kHtmlNoLineBreaks | kHtmlFirstRunOnly};
  fuzz::Run([&] {
    for (uint32_t flags : flagWords) {
      HTMLDocument doc(text.c_str(), flags, 0x7FFF);
      int32_t widest = 0, height = 0;
      doc.Measure(120, &widest, &height, 0, 0, false);
      doc.Measure(65, &widest, &height, 7, 3, true);
      canvas.Reset();
      doc.Draw(canvas.data(), fuzz::Canvas::kWidth, fuzz::Canvas::kHeight, canvas.clip, 20, 2, 9, flags & kHtmlFill);
      canvas.CheckClip();
      std::u16string link;
      for (int32_t y = 0; y < fuzz::Canvas::kHeight; y += 9)
        for (int32_t x = 0; x < fuzz::Canvas::kWidth; x += 13) {
          doc.LinkAt(x, y, &link);
          doc.CharIndexAt(x, y, canvas.clip, 20);
        }
      int32_t cx = 0, cy = 0;
      doc.CaretPosition(int32_t(size % 97), &cx, &cy, canvas.clip, 0);
      if (doc.FirstRunText()) doc.SetFirstRunText(*doc.FirstRunText() + u"x\n");
      doc.Draw(canvas.data(), fuzz::Canvas::kWidth, fuzz::Canvas::kHeight, canvas.clip, 0, 0, 0, false);
      canvas.CheckClip();
    }
  });
  HTMLDocument::ForgetHistory();
  return 0;
}
