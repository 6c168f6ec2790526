// The walk shared by the language files (the language list and the
// sections): every block of the FORM the reader stands in, to its end.
#pragma once

#include <functional>

#include "src/IffReader.h"

// For each block: a FORM is reported ("Ignoring Unexpected FORM or CHUNK.")
// and skipped; a chunk goes to readChunk, which enters, reads and leaves it
// and returns true, or returns false (without entering it) to have it
// reported and skipped the same way; a position that is neither (fewer than
// four bytes, or a zero tag) is reported ("Very Strange Error. Maybe
// Premature EOF?") and ends the walk. Reports are warnings from location.
void WalkLanguageBlocks(Iff& iff, const char* location,
                        const std::function<bool(IffTag tag)>& readChunk);
