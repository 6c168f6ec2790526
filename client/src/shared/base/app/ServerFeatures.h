// The two words from the game server that decide which optional parts of the
// game the client offers: the feature word of the feature packet and the
// flags word of the character-list packet.
#pragma once

#include <cstdint>

// Feature-word bits the client tests.
constexpr uint32_t kFeaturePaperdollButton = 0x02;
constexpr uint32_t kFeatureExpansionAnims2 = 0x08;
constexpr uint32_t kFeatureExpansionAnims3 = 0x10;

// Character-list flag bits.
constexpr uint32_t kCharListServerConfigFiles = 1u << 1;
constexpr uint32_t kCharListNotoQueryEveryFacet = 1u << 2;
constexpr uint32_t kCharListContextMenus = 1u << 3;
constexpr uint32_t kCharListOneCharacter = 1u << 4;
constexpr uint32_t kCharListExpansionFeatures = 1u << 5;

// Stores bits 2-5 and passes bit 1 to the server-stored configuration files.
void SetCharacterListFlags(uint32_t flags);
void SetServerFeatures(uint32_t word);
uint32_t GetServerFeatures();
// True when any bit of mask is set in the feature word.
bool HasFeatureFlags(uint32_t mask);
// Kind 1: the second expansion animation set may be used (its two files were
// found and feature bit 0x08 is set); kind 2: the third (0x10); else false.
bool IsExpansionAnimEnabled(int kind);

// The character-list flags as the rest of the client reads them. A
// configured edit-server address counts as flags 3 and 5 being set.
bool CharListNotoQueryEveryFacet();
bool CharListContextMenus();
bool CharListOneCharacter();
bool CharListExpansionFeatures();

// Told by the data-file table whether both files of an expansion animation
// set (kind 1: "anim2.idx"/"anim2.mul", kind 2: "anim3.idx"/"anim3.mul")
// were found.
void SetExpansionAnimFilesPresent(int kind, bool present);
// Told by the configuration whether an `EditServer` address is set.
void SetEditServerConfigured(bool configured);

// Back to the values at program load; for the world reset and tests.
void ResetServerFeatures();
