/*
 * Computes SHA-256 digests of observed files, over one range, one range of two files at once, a
 * head and tail sample, or the whole content. Each method turns away cancelled or unusable
 * requests before any descriptor is asked for, then borrows a descriptor and buffer from the
 * shared cache and digests inside the callback. The single-file methods stream through
 * digestBytes, while the pair method fills both buffers completely with readFully before each
 * update. Every range is bounded by the observed logical size, so bytes appended to a file later
 * are not read, and a file that has become shorter ends in unexpectedEndOfFile.
 */
#include "core/analysis/duplicates/LocalDuplicateContentReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/analysis/duplicates/DuplicateFileOpening.h"
#include "platform/crypto/Sha256Pair.h"

namespace quorrel {
namespace {

using Result = std::expected<DuplicateContentDigest, DuplicateFileReaderError>;

// The lower bound matters as much as the upper one: with an empty buffer digestBytes would ask for
// 0 bytes and take the answer for the end of the file, and the loop in rangeDigestPair would never
// advance.
bool usableBufferSize(std::int64_t bytes) {
  return bytes > 0 && bytes <= LocalDuplicateContentReader::maximumReadBufferBytes;
}

// Feeds the bytes [start, end) of the file to `digest`, at most a buffer's worth per read.
std::expected<void, DuplicateFileReaderError> digestBytes(Sha256& digest, int descriptor, std::span<std::byte> buffer,
                                                          std::int64_t start, std::int64_t end,
                                                          const std::function<bool()>& isCancelled) {
  std::int64_t position = start;
  // An empty range succeeds without a read. A short read simply moves position on by what arrived,
  // since a digest does not depend on how its input is split: bytes 10 to 25 through an 8-byte
  // buffer take a read of 8 and one of 7, or more if some come back short.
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
      // A return of 0 before `end` means the file now stops earlier than its observation said, so
      // no digest of the range exists.
      return std::unexpected(DuplicateFileReaderError::unexpectedEndOfFile);
    } else if (errno != EINTR) {
      // EINTR falls through to another turn of the loop at the same position, which also asks
      // about cancellation again.
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
  }
  return {};
}

// Fills `buffer` with the file's bytes from `position` on: a pair's two digests must be fed alike,
// so a short read is read on from where it stopped.
std::expected<void, DuplicateFileReaderError> readFully(int descriptor, std::span<std::byte> buffer,
                                                        std::int64_t position) {
  // Cancellation is not checked here; the caller asks between buffers, so one buffer is the
  // longest stretch read without a check.
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = pread(descriptor, buffer.data() + filled, buffer.size() - filled,
                              position + static_cast<std::int64_t>(filled));
    if (got > 0) {
      filled += static_cast<std::size_t>(got);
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
  // The signs are tested before the sum, and the sum's overflow before `end` is used. A range may
  // end exactly at the file's end: for 100 logical bytes, offset 90 with length 10 gives end 100
  // and passes, while length 11 gives 101 and is refused. A negative logical size is refused too,
  // as `end` is never below 0 here.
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

// Any failure, or files of two sizes, falls back to a rangeDigest of each, which answers each
// file's own failure as it would alone.
std::array<std::expected<DuplicateContentDigest, DuplicateFileReaderError>, 2> LocalDuplicateContentReader::rangeDigestPair(
    const DuplicatePathObservation& first, const DuplicatePathObservation& second, std::int64_t offset,
    std::int64_t length, std::int64_t readBufferBytes, const std::function<bool()>& isCancelled) const {
  // The braces evaluate the first file's digest before the second's. Each call repeats the checks
  // and reads from the start of the range, so nothing from a failed joint attempt is reused.
  const auto eachAlone = [&] {
    return std::array{rangeDigest(first, offset, length, readBufferBytes, isCancelled),
                      rangeDigest(second, offset, length, readBufferBytes, isCancelled)};
  };
  std::int64_t end = 0;
  if (first.logicalBytes != second.logicalBytes || offset < 0 || length < 0 || !usableBufferSize(readBufferBytes) ||
      __builtin_add_overflow(offset, length, &end) || end > first.logicalBytes || duplicateReadCancelled(isCancelled)) {
    return eachAlone();
  }
  // The digests leave the nested callbacks through this array, because a Result has room for only
  // one; `read` then tells only whether both files were read to the end.
  std::array<Sha256::Digest, 2> digests{};
  const auto bufferBytes = static_cast<std::size_t>(readBufferBytes);
  const auto read = descriptorCache_->withDescriptor(first, bufferBytes, [&](int firstDescriptor, std::span<std::byte> firstBuffer) -> Result {
    return descriptorCache_->withDescriptor(second, bufferBytes, [&](int secondDescriptor, std::span<std::byte> secondBuffer) -> Result {
      Sha256Pair pair;
      // The same three numbers in the same order as in rangeDigest; a difference here would make a
      // pair's digests incomparable with those computed alone.
      pair.updateBigEndian(first.logicalBytes);
      pair.updateBigEndian(offset);
      pair.updateBigEndian(length);
      for (std::int64_t position = offset; position < end;) {
        if (duplicateReadCancelled(isCancelled)) {
          return std::unexpected(DuplicateFileReaderError::cancelled);
        }
        // Sized by the first buffer alone, so the second must be at least as large; both are
        // requested with the same bufferBytes.
        const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(end - position, std::ssize(firstBuffer)));
        const auto firstBytes = firstBuffer.first(wanted);
        const auto secondBytes = secondBuffer.first(wanted);
        if (auto got = readFully(firstDescriptor, firstBytes, position); !got) {
          return std::unexpected(got.error());
        }
        if (auto got = readFully(secondDescriptor, secondBytes, position); !got) {
          return std::unexpected(got.error());
        }
        pair.update(firstBytes, secondBytes);
        position += static_cast<std::int64_t>(wanted);
      }
      digests = pair.finish();
      // The empty digest is a filler to signal success and is not passed on to the caller.
      return DuplicateContentDigest{length, {}};
    });
  });
  if (!read) {
    return eachAlone();
  }
  return {DuplicateContentDigest{length, digests[0]}, DuplicateContentDigest{length, digests[1]}};
}

std::expected<DuplicateContentDigest, DuplicateFileReaderError> LocalDuplicateContentReader::sampleDigest(
    const DuplicatePathObservation& observation, std::int64_t sampleBytes,
    const std::function<bool()>& isCancelled) const {
  if (duplicateReadCancelled(isCancelled)) {
    return std::unexpected(DuplicateFileReaderError::cancelled);
  }
  const std::int64_t size = observation.logicalBytes;
  // A negative size has to be stopped here, as the head and tail lengths below are derived from
  // it.
  if (sampleBytes <= 0 || size < 0) {
    return std::unexpected(DuplicateFileReaderError::invalidLogicalSize);
  }
  // The tail takes only what the head left, so the two never overlap. With sampleBytes 40, a file
  // of 100 gives head 40 and tail 40 at 60, a file of 60 gives head 40 and tail 20 at 40, and a
  // file of 30 gives head 30 and no tail. A file of up to twice sampleBytes is therefore sampled
  // whole.
  const std::int64_t head = std::min(size, sampleBytes);
  const std::int64_t tail = std::min(size - head, sampleBytes);
  const std::int64_t tailOffset = size - tail;
  // A larger sample is not refused, only read in more steps: a head of 1,048,576 bytes takes at
  // least four reads.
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
        // The length reported is the content read, without the header numbers: 80 for the file of
        // 100 above.
        return DuplicateContentDigest{head + tail, digest.finish()};
      });
}

std::expected<DuplicateContentDigest, DuplicateFileReaderError> LocalDuplicateContentReader::fullDigest(
    const DuplicatePathObservation& observation, std::int64_t readBufferBytes,
    const std::function<bool()>& isCancelled) const {
  if (duplicateReadCancelled(isCancelled)) {
    return std::unexpected(DuplicateFileReaderError::cancelled);
  }
  // Unlike a range, the size itself is the end of the read, so only its sign needs checking; an
  // empty file is valid and yields the digest of no input.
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
