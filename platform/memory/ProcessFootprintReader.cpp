/*
 * Measures the process's memory by reading a kernel text into one fixed buffer and adding up a few
 * of its fields. A reading tries the status text first and turns to the rollup text only when that
 * gives no usable figure. The parsers get views into the shared buffer, so each text is read and
 * parsed under a single hold of the mutex.
 */
#include "platform/memory/ProcessFootprintReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>

#include "platform/memory/ProcessMemory.h"

namespace quorrel {

ProcessFootprintReader::ProcessFootprintReader(const char* statusPath, const char* rollupPath)
    : statusPath_(statusPath), rollupPath_(rollupPath) {}

std::optional<std::string_view> ProcessFootprintReader::readIntoBuffer(const char* path) {
  const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::nullopt;
  }
  std::size_t length = 0;
  bool failed = false;
  while (length < buffer_.size()) {
    const ssize_t got = ::read(descriptor, buffer_.data() + length, buffer_.size() - length);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    length += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  if (failed) {
    return std::nullopt;
  }
  // A text longer than the buffer is cut at its last whole line; the fields we read come early.
  std::string_view text(buffer_.data(), length);
  // Without any newline the cut leaves an empty text, since npos + 1 wraps to 0. A text that
  // exactly fills the buffer is cut too, as nothing here tells whether more followed.
  if (length == buffer_.size()) {
    text = text.substr(0, text.rfind('\n') + 1);
  }
  return text;
}

std::optional<ProcessFootprint> ProcessFootprintReader::read() {
  std::optional<std::uint64_t> footprint;
  {
    // The lock ends with this block because readRollup() takes the same non-recursive mutex:
    // holding it across that call would deadlock.
    const std::lock_guard lock(mutex_);
    if (const std::optional<std::string_view> status = readIntoBuffer(statusPath_)) {
      if (const std::optional<std::int64_t> bytes = footprintBytesFromProcStatus(*status); bytes && *bytes >= 0) {
        footprint = static_cast<std::uint64_t>(*bytes);
      }
    }
  }
  if (!footprint) {
    footprint = readRollup();
  }
  if (!footprint) {
    return std::nullopt;
  }
  return ProcessFootprint{*footprint, installedMemoryBytes()};
}

std::optional<std::uint64_t> ProcessFootprintReader::readRollup() {
  const std::lock_guard lock(mutex_);
  const std::optional<std::string_view> rollup = readIntoBuffer(rollupPath_);
  return rollup ? footprintBytesFromSmapsRollup(*rollup) : std::nullopt;
}

std::optional<std::uint64_t> ProcessFootprintReader::footprintBytesFromSmapsRollup(std::string_view rollupText) {
  const std::optional<std::int64_t> anonymous = procKilobyteField(rollupText, "Anonymous");
  if (!anonymous || *anonymous < 0) {
    return std::nullopt;
  }
  // These two count as 0 when missing or negative, while Anonymous is required: 100 kB anonymous,
  // 8 kB swap and no Pss_Shmem give 102400 + 8192 = 110592 bytes.
  const std::int64_t swap = procKilobyteField(rollupText, "Swap").value_or(0);
  const std::int64_t shared = procKilobyteField(rollupText, "Pss_Shmem").value_or(0);
  return static_cast<std::uint64_t>(*anonymous) + static_cast<std::uint64_t>(std::max<std::int64_t>(swap, 0)) +
         static_cast<std::uint64_t>(std::max<std::int64_t>(shared, 0));
}

std::uint64_t ProcessFootprintReader::installedMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf answers -1 when it cannot tell, so 0 stands for an unknown size; read() still returns
  // the footprint beside it.
  if (pages <= 0 || pageSize <= 0) {
    return 0;
  }
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace quorrel
