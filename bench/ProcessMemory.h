#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace quorrel::bench {

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when it is not there.
inline std::int64_t statusBytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::stoll(line.substr(field.size() + 1)) * 1024;
    }
  }
  return 0;
}

// Starts the peak of resident memory (VmHWM) afresh from the current resident size.
inline void resetPeakResidentMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace quorrel::bench
