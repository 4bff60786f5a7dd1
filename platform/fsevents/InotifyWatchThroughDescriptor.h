#pragma once

#include <cstdint>

namespace quorrel {

// Adds a watch to `inotify` on the folder open as `descriptor`: exactly that folder, whatever was
// renamed since it was opened. Returns the watch, or -1 with errno set (ENOSPC for lack of room).
// `mask` must not hold IN_DONT_FOLLOW.
//
// inotify takes a path alone. On a thread of the blocking-work executor, the first call gives the
// thread a file-system context of its own (and so has the thread end with its current work): the
// watch is then added on "." with the thread's working folder moved to the descriptor for the
// call, which the kernel resolves at once. Elsewhere, or where that fails, it goes through the
// descriptor's link in /proc, a few components that every thread of the process shares, the last
// a link the kernel's lockless lookup cannot follow.
int addInotifyWatchThroughDescriptor(int inotify, int descriptor, std::uint32_t mask);

}  // namespace quorrel
