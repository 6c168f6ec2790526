// The owners of the object-property, context-menu and context-help
// sub-commands of 0xBF, installed at start-up. The general-information slot
// is shared by several owners, so the installed object passes every call it
// does not answer to the one installed before it.
#pragma once

void InstallObjectProperties();
void RemoveObjectProperties();
