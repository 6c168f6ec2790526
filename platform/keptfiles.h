// The files a user keeps (settings, macros, the desktop): replaced whole and
// atomically, each keeping who may read it; and the tests' read-only folder.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// Who may read a file that ReplaceWholeFile makes: everyone (as the user's
// file-creation mask allows), or the owner alone (a file holding a password).
enum class NewFileAccess { Shared, OwnerOnly };
// Replaces a file's contents atomically: the bytes go to a file beside it,
// which then takes its place, so that a failure at any step leaves the old
// file whole. A name that is a symbolic link is followed, and the file it
// leads to is replaced in its own folder (the link stays a link); the new
// file keeps the old one's permission bits, and a file made new gets
// `access`. A file without its owner's write permission is refused.
bool ReplaceWholeFile(const std::string& path, const void* data, size_t size,
                      NewFileAccess access = NewFileAccess::Shared);

// Tests: every write, creation, renaming or removal under the folder fails
// as on a read-only file system ("" ends it). The superuser, whom tests run
// as, writes whatever the permission bits say, so a test cannot make a
// folder read-only with them.
void SetReadOnlyFolder(const std::string& folder);
// Tests: every file under the folder is made, but the bytes written into it
// find no room, as on a full disk ("" ends it).
void SetFullFolder(const std::string& folder);

}  // namespace plat
