#pragma once

namespace quorrel {

// Grows this process's table of open-file descriptors to hold `descriptors` of them (fewer when
// the open-file limit allows fewer), so that opening files later never waits for it to grow.
// The kernel grows the table of a process with several threads only once every processor has
// passed a quiescent point: some milliseconds in which each thread opening a file past the old
// size waits, a scan's walkers all at once, and again at each doubling. In a process with one
// thread it grows at once, so call this first thing in main. True when the table now holds that
// many; otherwise it grows as files are opened, as it would have.
bool reserveDescriptorTable(int descriptors);

}  // namespace quorrel
