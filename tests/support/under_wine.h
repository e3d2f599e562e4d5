// Whether this test runs as a Windows program under Wine, for the few tests
// whose rule Wine does not keep; each says which and why it is skipped there.
#pragma once

namespace velquor::test {

// True in a Windows program that Wine runs (its ntdll names Wine's version);
// false on Windows itself and on every other system.
bool RunningUnderWine();

}  // namespace velquor::test
