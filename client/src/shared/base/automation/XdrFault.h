// The client's answer to a library that sends a text for a fixed-width
// value: the box, then the end of the process with a failure code (the
// library broke its contract; nothing it asked for can be trusted).
#pragma once

constexpr int kXdrTypeFaultExitCode = 3;

void InstallXdrTypeFault();
