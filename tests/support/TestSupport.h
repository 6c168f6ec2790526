// Helpers every test program shares: a private working folder, the exit hook
// that turns a program exit into an exception, and a scoped temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/platform.h"

namespace test {

// Thrown by the exit hook in place of ending the process.
struct ExitCalled {
  int code;
  bool runsExitList;
};

// The folder the test program runs in (made fresh for each program).
const std::string& WorkFolder();
// Makes the program's work folder ("<temp>/ko-<tag>-<uid>-<pid>", with its
// run folder and settings store) and works in it; the end removes it.
void StartWorkFolder(const std::string& tag);
void EndWorkFolder();

// A new empty folder under the work folder, removed with its contents on
// destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs a test body in a forked child and returns its exit status; the
// child's own failures show in the status (1) and on stderr.
int RunInChild(const std::function<int()>& body);

// Copies `file` into `folder`, made if needed, where no other user may change
// either (the folder for its owner alone, the file without the group's or
// everyone's write bit), as a loader that refuses anything others could
// change wants it; the copy's path.
std::string PrivateCopy(const std::string& file, const std::string& folder);

// Reads a text file whole; empty when missing.
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

}  // namespace test
