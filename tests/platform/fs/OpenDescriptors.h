#pragma once

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quorrel::testing {

// How many descriptors this process holds now on `folder` or anything below it: compare two counts
// to catch a leak. Only descriptors naming the test's own folder count, because test programs run
// many tests in one process and an earlier test's worker may still be opening or closing others.
inline std::size_t openDescriptorCount(const std::string& folder) {
  char resolved[PATH_MAX];
  const std::string prefix = realpath(folder.c_str(), resolved) != nullptr ? resolved : folder;
  std::size_t count = 0;
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) {
    return count;
  }
  while (const dirent* entry = readdir(listing)) {
    char target[PATH_MAX];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    if (length <= 0) {
      continue;
    }
    const std::string_view named(target, static_cast<std::size_t>(length));
    if (named == prefix || (named.starts_with(prefix) && named[prefix.size()] == '/')) {
      count += 1;
    }
  }
  closedir(listing);
  return count;
}

}  // namespace quorrel::testing
