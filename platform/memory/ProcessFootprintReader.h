#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace quorrel {

// One measurement of this process: its footprint (memory only it holds: anonymous and shared
// resident pages plus swap, not file pages the kernel may drop) and the machine's memory.
struct ProcessFootprint {
  std::uint64_t footprintBytes = 0;
  std::uint64_t totalSystemBytes = 0;

  friend bool operator==(const ProcessFootprint&, const ProcessFootprint&) = default;
};

// Reads the footprint from the kernel's counters in /proc/self/status, falling back on
// /proc/self/smaps_rollup (which walks the page tables, so it is slower) only on kernels whose
// status lacks RssAnon. Reads into one buffer it keeps, so a reading allocates nothing; the
// buffer is guarded, so any thread may read.
class ProcessFootprintReader {
 public:
  ProcessFootprintReader() = default;
  // Other files in place of /proc/self's, for tests; the paths must outlive the reader.
  ProcessFootprintReader(const char* statusPath, const char* rollupPath);

  // Nothing when neither file gives the footprint.
  std::optional<ProcessFootprint> read();
  // The footprint from smaps_rollup alone, as the fallback measures it; for comparison.
  std::optional<std::uint64_t> readRollup();

  // Anonymous + Swap + Pss_Shmem of an smaps_rollup text.
  static std::optional<std::uint64_t> footprintBytesFromSmapsRollup(std::string_view rollupText);
  // Installed physical memory: physical pages times the page size.
  static std::uint64_t installedMemoryBytes();

 private:
  // The text of `path` in the buffer; nothing when it cannot be read. The caller holds mutex_.
  std::optional<std::string_view> readIntoBuffer(const char* path);

  const char* statusPath_ = "/proc/self/status";
  const char* rollupPath_ = "/proc/self/smaps_rollup";
  std::mutex mutex_;
  std::array<char, 8192> buffer_{};
};

}  // namespace quorrel
