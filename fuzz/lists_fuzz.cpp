// The player's list files: the obscene words ("kobscene.lst"), the ignore
// list ("ignore.lst") and the speech keywords ("speech.mul"); the first byte
// picks the file. The obscene words are then used on a text.
#include <string>

#include "app/App.h"
#include "app/TextFilters.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartFileManager();
  static const char* const kFiles[] = {"kobscene.lst", "ignore.lst", "speech.mul"};
  fuzz::Input in{data, size};
  const int which = in.TakeU8() % 3;
  for (int i = 0; i < 3; ++i) {
    if (i == which)
      fuzz::WriteInstallFile(kFiles[i], in.data, in.size);
    else
      fuzz::RemoveInstallFile(kFiles[i]);
  }
  fuzz::Run([&] {
    if (which == 2) {
      CApp::LoadSpeechKeywords();
      return;
    }
    CApp::LoadFilterLists();
    CApp::IsIgnored(0x12345678);
    char16_t wide[] = u"you are a Rude Word and a crudeword";
    FilterWideText(wide, AppObsceneWords());
    char ansi[] = "you are a Rude Word and a crudeword";
    FilterAnsiText(ansi, AppObsceneWords());
  });
  return 0;
}
