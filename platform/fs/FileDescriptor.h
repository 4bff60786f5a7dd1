#pragma once

#include <unistd.h>

#include <utility>

namespace quorrel {

// Owns one open file descriptor and closes it when dropped, so that no failure path after an
// open can leak it. Move-only; -1 holds nothing.
class FileDescriptor {
 public:
  FileDescriptor() noexcept = default;
  explicit FileDescriptor(int descriptor) noexcept : descriptor_(descriptor) {}
  FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(); }

  int get() const noexcept { return descriptor_; }
  bool isOpen() const noexcept { return descriptor_ >= 0; }

  // Gives the descriptor up to a new owner (such as fdopendir) without closing it.
  int release() noexcept { return std::exchange(descriptor_, -1); }

  // Closes now and returns what close(2) returned: a deferred write error may show only here.
  int close() noexcept { return ::close(std::exchange(descriptor_, -1)); }

  // Closes now; an error of closing is ignored (the descriptor is gone either way on Linux).
  void reset() noexcept {
    if (descriptor_ >= 0) {
      ::close(descriptor_);
      descriptor_ = -1;
    }
  }

 private:
  int descriptor_ = -1;
};

}  // namespace quorrel
