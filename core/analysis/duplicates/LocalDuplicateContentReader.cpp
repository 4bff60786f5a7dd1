#include "core/analysis/duplicates/LocalDuplicateContentReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/analysis/duplicates/DuplicateFileOpening.h"

namespace quorrel {
namespace {

using Result = std::expected<DuplicateContentDigest, DuplicateFileReaderError>;

bool usableBufferSize(std::int64_t bytes) {
  return bytes > 0 && bytes <= LocalDuplicateContentReader::maximumReadBufferBytes;
}

// Feeds the bytes [start, end) of the file to `digest`, at most a buffer's worth per read.
std::expected<void, DuplicateFileReaderError> digestBytes(Sha256& digest, int descriptor, std::span<std::byte> buffer,
                                                          std::int64_t start, std::int64_t end,
                                                          const std::function<bool()>& isCancelled) {
  std::int64_t position = start;
  while (position < end) {
    if (duplicateReadCancelled(isCancelled)) {
      return std::unexpected(DuplicateFileReaderError::cancelled);
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(end - position, std::ssize(buffer)));
    const ssize_t got = pread(descriptor, buffer.data(), wanted, position);
    if (got > 0) {
      digest.update(buffer.first(static_cast<std::size_t>(got)));
      position += got;
    } else if (got == 0) {
      return std::unexpected(DuplicateFileReaderError::unexpectedEndOfFile);
    } else if (errno != EINTR) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
  }
  return {};
}

}  // namespace

std::expected<DuplicateContentDigest, DuplicateFileReaderError> LocalDuplicateContentReader::rangeDigest(
    const DuplicatePathObservation& observation, std::int64_t offset, std::int64_t length, std::int64_t readBufferBytes,
    const std::function<bool()>& isCancelled) const {
  if (duplicateReadCancelled(isCancelled)) {
    return std::unexpected(DuplicateFileReaderError::cancelled);
  }
  std::int64_t end = 0;
  if (offset < 0 || length < 0 || !usableBufferSize(readBufferBytes) || __builtin_add_overflow(offset, length, &end) ||
      end > observation.logicalBytes) {
    return std::unexpected(DuplicateFileReaderError::invalidLogicalSize);
  }
  return descriptorCache_->withDescriptor(
      observation, static_cast<std::size_t>(readBufferBytes),
      [&](int descriptor, std::span<std::byte> buffer) -> Result {
        Sha256 digest;
        digest.updateBigEndian(observation.logicalBytes);
        digest.updateBigEndian(offset);
        digest.updateBigEndian(length);
        if (auto read = digestBytes(digest, descriptor, buffer, offset, end, isCancelled); !read) {
          return std::unexpected(read.error());
        }
        return DuplicateContentDigest{length, digest.finish()};
      });
}

std::expected<DuplicateContentDigest, DuplicateFileReaderError> LocalDuplicateContentReader::sampleDigest(
    const DuplicatePathObservation& observation, std::int64_t sampleBytes,
    const std::function<bool()>& isCancelled) const {
  if (duplicateReadCancelled(isCancelled)) {
    return std::unexpected(DuplicateFileReaderError::cancelled);
  }
  const std::int64_t size = observation.logicalBytes;
  if (sampleBytes <= 0 || size < 0) {
    return std::unexpected(DuplicateFileReaderError::invalidLogicalSize);
  }
  const std::int64_t head = std::min(size, sampleBytes);
  const std::int64_t tail = std::min(size - head, sampleBytes);
  const std::int64_t tailOffset = size - tail;
  const auto bufferBytes = static_cast<std::size_t>(std::min(sampleBytes, sampleBufferBytesLimit));
  return descriptorCache_->withDescriptor(
      observation, bufferBytes, [&](int descriptor, std::span<std::byte> buffer) -> Result {
        Sha256 digest;
        digest.updateBigEndian(size);
        digest.updateBigEndian(0);
        digest.updateBigEndian(head);
        if (auto read = digestBytes(digest, descriptor, buffer, 0, head, isCancelled); !read) {
          return std::unexpected(read.error());
        }
        if (tail > 0) {
          digest.updateBigEndian(tailOffset);
          digest.updateBigEndian(tail);
          if (auto read = digestBytes(digest, descriptor, buffer, tailOffset, size, isCancelled); !read) {
            return std::unexpected(read.error());
          }
        }
        return DuplicateContentDigest{head + tail, digest.finish()};
      });
}

std::expected<DuplicateContentDigest, DuplicateFileReaderError> LocalDuplicateContentReader::fullDigest(
    const DuplicatePathObservation& observation, std::int64_t readBufferBytes,
    const std::function<bool()>& isCancelled) const {
  if (duplicateReadCancelled(isCancelled)) {
    return std::unexpected(DuplicateFileReaderError::cancelled);
  }
  if (!usableBufferSize(readBufferBytes) || observation.logicalBytes < 0) {
    return std::unexpected(DuplicateFileReaderError::invalidLogicalSize);
  }
  return descriptorCache_->withDescriptor(
      observation, static_cast<std::size_t>(readBufferBytes),
      [&](int descriptor, std::span<std::byte> buffer) -> Result {
        Sha256 digest;
        if (auto read = digestBytes(digest, descriptor, buffer, 0, observation.logicalBytes, isCancelled); !read) {
          return std::unexpected(read.error());
        }
        return DuplicateContentDigest{observation.logicalBytes, digest.finish()};
      });
}

}  // namespace quorrel
