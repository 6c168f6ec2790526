#include "LanguageIff.h"

void WalkLanguageBlocks(Iff& iff, const char* location,
                        const std::function<bool(IffTag tag)>& readChunk) {
  while (!iff.atEndOfForm()) {
    const size_t before = iff.offset();
    if (iff.isForm(0)) {
      iff.error(location, "Ignoring Unexpected FORM or CHUNK.", 0);
      if (!iff.enterForm(0) || !iff.exitForm(0)) return;
    } else {
      const IffTag tag = iff.getCurrentTag();
      if (tag == 0) {
        iff.error(location, "Very Strange Error. Maybe Premature EOF?", 0);
        return;
      }
      if (!readChunk(tag)) {
        iff.error(location, "Ignoring Unexpected FORM or CHUNK.", 0);
        if (!iff.enterChunk(tag) || !iff.exitChunk(tag, 0)) return;
      }
    }
    // Every block moves the position on; a reader that could not (its
    // report returned) would otherwise hold the walk here for ever.
    if (iff.offset() == before) return;
  }
}
