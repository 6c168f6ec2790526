// Shared by the application object's own files only.
#pragma once

#include <cstddef>
#include <string>

#include "app/KOCfg.h"

// The once-per-run marks of the configuration reader back to program load.
void ResetConfigFileStateForTests();
