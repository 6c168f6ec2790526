// The IFF block reader, walked the way a loader walks: every FORM entered,
// every chunk read as numbers and texts, whatever the nesting.
#include "src/IffReader.h"
#include "support/FuzzSupport.h"

namespace {

void Walk(Iff& iff) {
  while (!iff.atEndOfForm()) {
    const IffTag tag = iff.getCurrentTag();
    if (iff.isForm(0)) {
      iff.enterForm(0);
      Walk(iff);
      iff.exitForm(tag);
    } else if (iff.isChunk(tag)) {
      iff.enterChunk(tag);
      if (iff.charsLeft() >= 4) iff.readInt32(tag & 1);
      while (iff.charsLeft()) {
        char text[16];
        iff.readString(text, sizeof text);
      }
      iff.exitChunk(tag, 1);
    } else {
      iff.error("Walk", "Very Strange Error. Maybe Premature EOF?", 0);
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Run([&] {
    Iff iff(data, size);
    iff.setFileName("fuzz.iff");
    if (iff.enterForm(0)) {
      Walk(iff);
      iff.exitForm(0);
    }
  });
  return 0;
}
