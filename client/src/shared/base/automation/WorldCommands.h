// The command families built beside the table: their handlers by number,
// put into the table over the refusal of the commands not built.
#pragma once

#include <span>

#include "automation/CommandForm.h"

namespace automation {

// World objects and player actions.
std::span<const CommandHandler> WorldCommands();
// Window sizes, the lookup by class name and the picture comparisons.
std::span<const CommandHandler> IntrospectionCommands();

}  // namespace automation
