/*
 * Holds what the server, the installation and the configuration say about optional features, and
 * answers questions about them. The character-list flags are unpacked into separate booleans, with
 * one bit passed on to ServerConfigFiles, while the feature word is kept whole and tested by mask.
 */
#include "app/ServerFeatures.h"

#include "app/ServerConfigFiles.h"

namespace {
struct Features {
  uint32_t word = 1;   // what the client assumes before any feature packet
  bool notoEveryFacet = false;
  bool contextMenus = false;
  bool oneCharacter = false;
  bool expansion = false;
  bool anims2Present = false;
  bool anims3Present = false;
  bool editServer = false;
};
Features g;
}  // namespace

void SetCharacterListFlags(uint32_t flags) {
  g.notoEveryFacet = (flags & kCharListNotoQueryEveryFacet) != 0;
  g.contextMenus = (flags & kCharListContextMenus) != 0;
  g.oneCharacter = (flags & kCharListOneCharacter) != 0;
  g.expansion = (flags & kCharListExpansionFeatures) != 0;
  ServerConfigFiles::SetEnabled((flags & kCharListServerConfigFiles) != 0);
}

void SetServerFeatures(uint32_t word) { g.word = word; }
uint32_t GetServerFeatures() { return g.word; }
// One shared bit is enough: with the word at 1, a mask of 3 gives true. A mask of 0 gives false.
bool HasFeatureFlags(uint32_t mask) { return (g.word & mask) != 0; }

// Needs both the files on disk and the server's bit; a kind other than 1 or 2 is false.
bool IsExpansionAnimEnabled(int kind) {
  if (kind == 1) return g.anims2Present && HasFeatureFlags(kFeatureExpansionAnims2);
  if (kind == 2) return g.anims3Present && HasFeatureFlags(kFeatureExpansionAnims3);
  return false;
}

bool CharListNotoQueryEveryFacet() { return g.notoEveryFacet; }
// A configured edit server turns this on whatever the flags said.
bool CharListContextMenus() { return g.contextMenus || g.editServer; }
bool CharListOneCharacter() { return g.oneCharacter; }
bool CharListExpansionFeatures() { return g.expansion || g.editServer; }

void SetExpansionAnimFilesPresent(int kind, bool present) {
  if (kind == 1) g.anims2Present = present;
  if (kind == 2) g.anims3Present = present;
}

void SetEditServerConfigured(bool configured) { g.editServer = configured; }

void ResetServerFeatures() {
  bool a2 = g.anims2Present, a3 = g.anims3Present, edit = g.editServer;
  g = Features{};
  // What the installation and the configuration said stays.
  g.anims2Present = a2;
  g.anims3Present = a3;
  g.editServer = edit;
}
