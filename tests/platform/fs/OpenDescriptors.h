#pragma once

#include <dirent.h>

#include <cstddef>

namespace quorrel::testing {

// How many descriptors this process holds now (the entries of /proc/self/fd, plus a constant for
// the listing itself): compare two counts to catch a leak.
inline std::size_t openDescriptorCount() {
  std::size_t count = 0;
  if (DIR* listing = opendir("/proc/self/fd")) {
    while (readdir(listing) != nullptr) {
      count += 1;
    }
    closedir(listing);
  }
  return count;
}

}  // namespace quorrel::testing
