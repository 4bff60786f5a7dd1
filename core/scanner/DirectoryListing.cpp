#include "core/scanner/DirectoryListing.h"

#include <cerrno>

namespace quorrel {

int DirectoryListing::read(int directory, WalkProgress& progress, std::size_t walker) {
  gathered_.clear();
  bool gathering = false;
  std::size_t filled = 0;
  int error = 0;
  for (;;) {
    // A read needs room for at least its longest record; records stay 8-byte aligned in both blocks.
    if (directoryReadBufferSize - filled < sizeof(struct dirent64)) {
      gathered_.append(buffer_.get(), filled);
      gathering = true;
      filled = 0;
    }
    const ssize_t length = ::getdents64(directory, buffer_.get() + filled, directoryReadBufferSize - filled);
    if (length < 0) {
      error = errno;
      break;
    }
    progress.note(walker);
    if (length == 0) {
      break;
    }
    filled += static_cast<std::size_t>(length);
  }
  if (gathering) {
    gathered_.append(buffer_.get(), filled);
    next_ = gathered_.data();
    end_ = next_ + gathered_.size();
  } else {
    next_ = buffer_.get();
    end_ = next_ + filled;
  }
  return error;
}

}  // namespace quorrel
