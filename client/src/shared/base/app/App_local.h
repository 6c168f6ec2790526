// Shared by the application object's own files only.
#pragma once

#include <cstddef>
#include <string>

// Writes a file whole beside its place and renames it over, so the old file
// stays intact until the new one is complete. False when either step fails.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size);

// The once-per-run marks of the configuration reader back to program load.
void ResetConfigFileStateForTests();
