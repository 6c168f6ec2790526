// The data kit's options window: its gump arts (the menu arts 5000 and 5001,
// the colour swatch, the ten tab arts, the Cancel/Apply/Defaults/Okay
// buttons, the filter page's fields, toggles, lists and buttons, the macro
// editor's buttons) and the localised "options" section that lays out the
// window's ten tabs in its little grammar, with a row for every option key
// the window offers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/ArtWriter.h"
#include "tools/datakit/LanguageWriter.h"

namespace datakit {

bool IsKitOptionsGumpArt(int32_t number);
void AddOptionsGumpArtNumbers(std::vector<int32_t>* numbers);
KitPicture KitOptionsGumpPicture(int32_t number);
// The label painted on a button or tab art of the window, or null.
const char* KitOptionsArtLabel(int32_t number);

// The section's texts in English or German ("enu", "deu").
std::vector<std::u16string> KitOptionsLayout(const std::string& code);
void AddOptionsSection(std::vector<LanguageSectionData>& sections, const std::string& code);

}  // namespace datakit
