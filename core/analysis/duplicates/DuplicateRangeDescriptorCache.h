#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/analysis/duplicates/DuplicateContentDigest.h"
#include "core/analysis/duplicates/records/DuplicateFileReaderError.h"
#include "core/analysis/duplicates/records/DuplicatePathObservation.h"
#include "platform/fs/FileDescriptor.h"

namespace quorrel {

// The content reader's open files and read buffers. A file is verified against its observation
// once, when it is opened; its descriptor then serves every range of every stage of the run until
// it is the least recently used of 128 and makes room for another. Several threads may read
// through one cache at once (a run spreads its digests over cores): the lock covers only the
// table and the buffer pool, never an open or a read; each read has a buffer of its own, and a
// descriptor evicted while a read uses it is closed when that read ends. Buffers only grow, and
// there are as many as reads ever ran at once. Destruction closes every cached descriptor.
class DuplicateRangeDescriptorCache {
 public:
  static constexpr std::size_t maximumDescriptors = 128;

  // What runs with the file: its descriptor and a buffer of exactly the size asked for.
  using Read = std::function<std::expected<DuplicateContentDigest, DuplicateFileReaderError>(
      int descriptor, std::span<std::byte> buffer)>;

  // Runs `read` with the observation's descriptor (opened and verified on a miss; an open that
  // fails is returned and never cached) and a buffer of `bufferBytes` (at least 1).
  std::expected<DuplicateContentDigest, DuplicateFileReaderError> withDescriptor(
      const DuplicatePathObservation& observation, std::size_t bufferBytes, const Read& read);

 private:
  struct Entry {
    DuplicatePhysicalIdentity identity;
    std::shared_ptr<const FileDescriptor> descriptor;
  };
  struct Buffer {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t capacity = 0;
  };

  std::shared_ptr<const FileDescriptor> cachedDescriptor(const DuplicatePathObservation& observation);
  std::shared_ptr<const FileDescriptor> keepOpened(const DuplicatePathObservation& observation,
                                                   FileDescriptor opened);
  // Takes the least recently used entry out; its descriptor is closed when the caller drops it,
  // after the lock, since a close is a system call the other readers need not wait for. A run
  // opens nearly every file it reads anew, so this takes no search.
  std::shared_ptr<const FileDescriptor> evictLeastRecentlyUsedLocked();
  Buffer takeBuffer(std::size_t bytes);
  void giveBack(Buffer buffer);

  std::mutex lock_;
  std::list<Entry> byRecentUse_;  // the most recently used first
  std::unordered_map<DuplicatePhysicalIdentity, std::list<Entry>::iterator> descriptors_;
  std::vector<Buffer> idleBuffers_;
};

}  // namespace quorrel
