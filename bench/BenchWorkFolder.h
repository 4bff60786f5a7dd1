#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace quorrel::bench {

using SteadyClock = std::chrono::steady_clock;

inline double secondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// A fresh folder under $TMPDIR (or /tmp) named after the benchmark; the program ends if none can
// be made, as it could measure nothing.
inline std::string makeWorkFolder(std::string_view benchmark) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/quorrel-" + std::string(benchmark) + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "cannot make a work folder\n";
    std::exit(1);
  }
  return pattern;
}

}  // namespace quorrel::bench
