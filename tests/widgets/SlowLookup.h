#pragma once
// Host names that take long to look up, for tests: a look-up of a name
// ending in ".slow.test" hangs, as one does when no name server answers,
// until Release() or for one second at most, and then fails. Every other
// name is looked up by the C library as usual. Works by defining
// getaddrinfo in the test program, which libmosquitto's look-ups find
// before the C library's.
#include <chrono>

namespace slowlookup {

// Waits until a slow look-up has begun; false after `limit`.
bool WaitUntilOneHangs(std::chrono::milliseconds limit);
// How many slow look-ups have ended (released, or after their second).
int Ended();
// Ends the hanging look-ups at once, and makes every later one fail at once.
void Release();

}  // namespace slowlookup
