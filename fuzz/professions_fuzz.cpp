// "prof.txt": the profession blocks read into the list, the parents
// linked and the records looked up as the profession window does.
#include "login/ProfessionFile.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartFileManager();
  fuzz::WriteInstallFile("prof.txt", data, size);
  fuzz::Run([] {
    ResetProfessionsForTests();
    LoadProfessions();
    LinkProfessionParents();
    for (const ProfessionRecord& r : Professions()) {
      for (const std::string& child : r.children) FindProfessionByName(child);
      // Categories may name each other: the way up is walked at most as
      // many steps as there are records, as the window's up area takes it.
      const ProfessionRecord* up = r.parent;
      for (size_t steps = 0; up && steps < Professions().size(); ++steps) up = up->parent;
      FindProfessionByNumber(r.number);
    }
  });
  return 0;
}
