// The command families kept beside the table: their handlers by number,
// from which the table is filled.
#pragma once

#include <span>

#include "automation/CommandForm.h"

namespace automation {

// World objects and player actions.
std::span<const CommandHandler> WorldCommands();
// Window sizes, the lookup by class name and the picture comparisons.
std::span<const CommandHandler> IntrospectionCommands();

}  // namespace automation
