#pragma once

#include <cstddef>

namespace quorrel {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes) with huge pages
// before they are first written. For buffers of hundreds of megabytes written once (a document's
// text): one fault per 2 MiB instead of one per 4 KiB, which matters most on virtual machines,
// where a fault is dear. Only a hint: where transparent huge pages are off, nothing changes.
void adviseHugePages(void* data, std::size_t bytes) noexcept;

// The same advice, then the whole pages inside [data, data + bytes) made resident in one call,
// for a buffer about to be written whole (a table's grown slot array): the kernel fills them
// without a trap per page. Kernels before 5.14 refuse, which leaves the faults to the writes.
void adviseAndPopulateHugePages(void* data, std::size_t bytes) noexcept;

}  // namespace quorrel
