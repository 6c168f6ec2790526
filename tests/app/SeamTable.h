// Every seam between the program's parts that the start-up fills: the
// operations of the service slots and the window openers.
// Asked once the real start-up has run, it names each one still at its
// default, so that a test can hold the list of what waits for an owner.
#pragma once

#include <string>
#include <vector>

namespace test {

// "Interface::Operation" for each service-slot operation the installed
// object does not override and "OpenGumpSeams::name" for each empty opener,
// in table order. Empty where the compiler cannot tell an override (the
// test then has nothing to list).
std::vector<std::string> SeamsAtDefault();
// Whether SeamsAtDefault can tell.
bool CanListSeams();

}  // namespace test
