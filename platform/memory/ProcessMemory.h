#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// What this process uses of the machine's memory.
struct ProcessMemorySnapshot {
  std::int64_t usedBytes = 0;         // the footprint: anonymous and shared resident memory plus swap
  std::int64_t totalSystemBytes = 0;  // the machine's physical memory

  friend bool operator==(const ProcessMemorySnapshot&, const ProcessMemorySnapshot&) = default;
};

// The footprint from the text of /proc/self/status: RssAnon + RssShmem + VmSwap (file-backed
// pages the kernel can drop do not count). Nothing when RssAnon is missing.
std::optional<std::int64_t> footprintBytesFromProcStatus(std::string_view statusText);

// A "Key:   N kB" field of /proc/meminfo or /proc/self/status, in bytes.
std::optional<std::int64_t> procKilobyteField(std::string_view text, std::string_view key);

// The whole text of a /proc file, or nothing when it cannot be read.
std::optional<std::string> readProcText(const char* path);

// This process now, as ProcessFootprintReader measures it; nothing when /proc cannot be read.
std::optional<ProcessMemorySnapshot> readProcessMemory();

}  // namespace quorrel
