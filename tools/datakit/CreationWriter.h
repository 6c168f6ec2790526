// The files of character creation: the profession list "prof.txt", the
// credits roll "credits.dat", the professions' names and descriptions, the
// custom button's label and the starting cities' descriptions, and the
// arts of the creation windows (slider pieces, the layered figure of the
// appearance preview, the profession buttons, the credits background).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/ArtWriter.h"
#include "tools/datakit/LanguageWriter.h"

namespace datakit {

// The professions: four top-level entries (one of them restricted), a
// category of two crafts and the custom character's button.
std::string KitProfessionText();
// The credits: directives for colours, fonts and two songs, then the lines.
std::string KitCreditsText();
bool WriteCreationFiles(const std::string& folder);

// Name and description numbers of the kit's professions.
constexpr int32_t kKitProfessionTexts = 1062200;
void AddCreationTexts(ClilocEntries& table, bool german);
// "professn" (the custom button's label) and "citytext".
void AddCreationSections(std::vector<LanguageSectionData>& sections, const std::string& code);

bool IsKitCreationGumpArt(int32_t number);
void AddCreationGumpArtNumbers(std::vector<int32_t>* numbers);
KitPicture KitCreationGumpPicture(int32_t number);

}  // namespace datakit
