#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>

#include "core/analysis/duplicates/DuplicateContentDigest.h"
#include "core/analysis/duplicates/records/DuplicateFileReaderError.h"
#include "core/analysis/duplicates/records/DuplicatePathObservation.h"

namespace quorrel {

// How the duplicates engine digests file content. Each operation reads the file of the
// observation only while it still matches the observation, and polls `isCancelled` as it goes.
class DuplicateContentReading {
 public:
  virtual ~DuplicateContentReading() = default;

  // The digest of the bytes [offset, offset + length), read `readBufferBytes` at a time. The
  // operation the engine's verification uses.
  virtual std::expected<DuplicateContentDigest, DuplicateFileReaderError> rangeDigest(
      const DuplicatePathObservation& observation, std::int64_t offset, std::int64_t length,
      std::int64_t readBufferBytes, const std::function<bool()>& isCancelled) const = 0;
  // The range digests of two files at once, each as rangeDigest answers it, so that a reader may
  // read and digest the two side by side. By default, one after the other.
  virtual std::array<std::expected<DuplicateContentDigest, DuplicateFileReaderError>, 2> rangeDigestPair(
      const DuplicatePathObservation& first, const DuplicatePathObservation& second, std::int64_t offset,
      std::int64_t length, std::int64_t readBufferBytes, const std::function<bool()>& isCancelled) const {
    return {rangeDigest(first, offset, length, readBufferBytes, isCancelled),
            rangeDigest(second, offset, length, readBufferBytes, isCancelled)};
  }
  // The digest of a head and a tail sample of up to `sampleBytes` each.
  virtual std::expected<DuplicateContentDigest, DuplicateFileReaderError> sampleDigest(
      const DuplicatePathObservation& observation, std::int64_t sampleBytes,
      const std::function<bool()>& isCancelled) const = 0;
  // The plain SHA-256 of the whole content.
  virtual std::expected<DuplicateContentDigest, DuplicateFileReaderError> fullDigest(
      const DuplicatePathObservation& observation, std::int64_t readBufferBytes,
      const std::function<bool()>& isCancelled) const = 0;
};

}  // namespace quorrel
