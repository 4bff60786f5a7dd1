#pragma once

#include <cstdint>

namespace quorrel {

// The process-wide sequence of file-event ids: 64-bit, increasing, never reused. Linux keeps no
// history of file events, so an id only orders events; nothing can be replayed from one.
struct FileEventIds {
  FileEventIds() = delete;

  // The id of the last event handed out (0 before the first).
  static std::uint64_t current() noexcept;
  // A fresh id, larger than every earlier one.
  static std::uint64_t next() noexcept;
};

}  // namespace quorrel
