// A full disk for a test, as any user: the test runs again in a child
// process in a mount namespace of its own (unshare -rm, an unprivileged user
// namespace), where a folder is a tmpfs of a few pages. The child fills it
// up to the last byte and runs the test's body there. Needs unshare(1) and
// user namespaces; a system without them skips the test and says why.
#pragma once

#include <string>

namespace velquor::test {

// In the child: the full folder's path; empty in the test's own process.
std::string FullDiskFolder();

// In the test's own process: runs the current test again in the child and
// records its failures as this test's (or skips it, with the reason, where
// the system cannot make a full disk). Call it and return when
// FullDiskFolder() is empty.
void RunOnAFullDisk();

// In the child: fills the folder's file system until no byte fits.
// False when it could not.
bool FillTheDisk();

}  // namespace velquor::test
