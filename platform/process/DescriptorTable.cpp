#include "platform/process/DescriptorTable.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace quorrel {

bool reserveDescriptorTable(int descriptors) {
  struct rlimit limit {};
  if (descriptors <= 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == 0) {
    return false;
  }
  // The table holds every descriptor up to the highest open one: open one there for a moment.
  const rlim_t highest = std::min<rlim_t>(static_cast<rlim_t>(descriptors), limit.rlim_cur) - 1;
  const int probe = ::eventfd(0, EFD_CLOEXEC);  // a descriptor that names no file, so nothing to hang on
  if (probe < 0) {
    return false;
  }
  const int high = ::fcntl(probe, F_DUPFD_CLOEXEC, static_cast<int>(highest));
  ::close(probe);
  if (high < 0) {
    return false;
  }
  ::close(high);
  return static_cast<rlim_t>(descriptors) <= limit.rlim_cur;
}

}  // namespace quorrel
