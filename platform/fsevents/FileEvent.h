#pragma once

#include <cstdint>
#include <string>

namespace quorrel {

// One change a file-event stream reports: the absolute path (bytes exactly as the file system
// has them), its flag word (FileEventFlags) and a process-wide increasing event id.
struct FileEvent {
  std::string path;
  std::uint32_t flags = 0;
  std::uint64_t id = 0;

  friend bool operator==(const FileEvent&, const FileEvent&) = default;
};

}  // namespace quorrel
