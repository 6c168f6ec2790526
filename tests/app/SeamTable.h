// Every seam between the program's parts that the start-up fills: the
// operations of the service slots.
// Asked once the real start-up has run, it names each one still at its
// default, so that a test can hold the list of what waits for an owner.
#pragma once

#include <string>
#include <vector>

namespace test {

// "Interface::Operation" for each service-slot operation the installed
// object does not override, in table order. Empty where the compiler cannot
// tell an override (the test then has nothing to list).
std::vector<std::string> SeamsAtDefault();
// Whether SeamsAtDefault can tell.
bool CanListSeams();
// Every row of the table, in its order (empty where it cannot tell).
std::vector<std::string> ListedSeams();
// "Interface::Operation" for every virtual operation (its bases' too) of
// every interface the program's headers declare a service slot of, read
// from the sources; `fault` names what could not be read.
std::vector<std::string> DeclaredSeams(std::string* fault);

}  // namespace test
