#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

#include "core/analysis/duplicates/DuplicateContentDigest.h"
#include "core/analysis/duplicates/DuplicateFileReaderError.h"
#include "core/analysis/duplicates/DuplicatePathObservation.h"
#include "platform/fs/FileDescriptor.h"

namespace quorrel {

// The content reader's open files and read buffer. A file is verified against its observation
// once, when it is opened; its descriptor then serves every range of every stage of the run until
// it is the least recently used of 128 and makes room for another. The buffer only grows. One
// lock covers lookup, open, reads and hashing, so content operations through one cache never
// overlap and the buffer is never shared by two. Destruction closes every cached descriptor.
class DuplicateRangeDescriptorCache {
 public:
  static constexpr std::size_t maximumDescriptors = 128;

  // What runs with the file: its descriptor and a buffer of exactly the size asked for.
  using Read = std::function<std::expected<DuplicateContentDigest, DuplicateFileReaderError>(
      int descriptor, std::span<std::byte> buffer)>;

  // Runs `read` under the lock with the observation's descriptor (opened and verified on a miss;
  // an open that fails is returned and never cached) and a buffer of `bufferBytes` (at least 1).
  std::expected<DuplicateContentDigest, DuplicateFileReaderError> withDescriptor(
      const DuplicatePathObservation& observation, std::size_t bufferBytes, const Read& read);

 private:
  struct Entry {
    FileDescriptor descriptor;
    std::int64_t lastUse = 0;
  };

  void evictLeastRecentlyUsed();

  std::mutex lock_;
  std::unordered_map<DuplicatePhysicalIdentity, Entry> descriptors_;
  std::int64_t useCounter_ = 0;
  std::unique_ptr<std::byte[]> buffer_;
  std::size_t bufferCapacity_ = 0;
};

}  // namespace quorrel
