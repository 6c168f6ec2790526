// The lookup of a top-level window by its class name, for the automation
// library.
#pragma once

class CGump;

// From the back-most top-level window toward the front, the first whose
// class name equals `name` ignoring case (hidden ones too; children are not
// searched); null when none does.
CGump* FindGumpByName(const char* name);
