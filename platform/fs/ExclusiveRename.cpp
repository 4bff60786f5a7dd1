#include "platform/fs/ExclusiveRename.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>

#include <cerrno>

namespace quorrel {

int renameExclusive(int fromDirectory, const char* fromName, int toDirectory, const char* toName) noexcept {
  if (::renameat2(fromDirectory, fromName, toDirectory, toName, RENAME_NOREPLACE) == 0) {
    return 0;
  }
  return errno;
}

}  // namespace quorrel
