#pragma once

#include <cstdint>

namespace quorrel {

// The bits of a file event's flag word. They keep the meanings (and values) that the volume's
// watch code and its stored flag words rely on; stream-level bits first, then item bits.
namespace FileEventFlags {
inline constexpr std::uint32_t mustScanSubDirs = 0x1;   // rescan below the path: events were coalesced or missed
inline constexpr std::uint32_t userDropped = 0x2;       // events lost in our own reader
inline constexpr std::uint32_t kernelDropped = 0x4;     // events lost in the kernel (queue overflow, no watch)
inline constexpr std::uint32_t eventIdsWrapped = 0x8;
inline constexpr std::uint32_t rootChanged = 0x20;      // the watched root (or an ancestor) moved or vanished
inline constexpr std::uint32_t itemCreated = 0x100;
inline constexpr std::uint32_t itemRemoved = 0x200;
inline constexpr std::uint32_t itemInodeMetaMod = 0x400;
inline constexpr std::uint32_t itemRenamed = 0x800;     // one side of a move; both sides are reported
inline constexpr std::uint32_t itemModified = 0x1000;
inline constexpr std::uint32_t itemIsFile = 0x10000;
inline constexpr std::uint32_t itemIsDir = 0x20000;
// The event a liveness probe provoked on the root (FileEventStream::provokeLivenessEvent): it
// proves events are delivered and changes nothing.
inline constexpr std::uint32_t liveness = 0x80000;
}  // namespace FileEventFlags

}  // namespace quorrel
