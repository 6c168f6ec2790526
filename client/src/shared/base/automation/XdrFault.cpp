/*
 * Gives the shared value code a handler that shows a message box and then ends the process, never
 * returning.
 */
#include "automation/XdrFault.h"

#include "automation/xdr/XdrValues.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void ShowFaultAndEnd(const char* caption, const char* text) {
  plat::MessageBox(text, caption, plat::BoxButtons::Ok);
  plat::ExitProcess(kXdrTypeFaultExitCode);
}

}  // namespace

void InstallXdrTypeFault() { SetXdrTypeFaultHandler(ShowFaultAndEnd); }
