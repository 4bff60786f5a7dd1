#pragma once

#include <memory>

#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"
#include "core/analysis/duplicates/DuplicateContentReading.h"
#include "core/analysis/duplicates/DuplicateRangeDescriptorCache.h"

namespace quorrel {

// The production content reader: SHA-256 (platform/crypto/Sha256.h) of content read with pread
// through a cache of verified descriptors. Copies share one cache, so a run creates one reader
// and passes it around; the cache goes when the last copy does.
//
// Every integer fed to a digest as a header is 64-bit big-endian. rangeDigest digests the header
// (file size, offset, length) and then the range, so equal digests come only from ranges at the
// same place in files of the same size; sampleDigest digests (size, 0, head length), the head and,
// when there is a tail, (tail offset, tail length) and the tail; fullDigest digests the content
// alone. rangeDigestPair reads the two files in turn, a buffer of each at a time, and digests
// both together (Sha256Pair), for the same digests at less processor time.
class LocalDuplicateContentReader final : public DuplicateContentReading {
 public:
  // The largest read buffer accepted: a larger one is invalidLogicalSize rather than an attempt to
  // allocate whatever a caller asks for.
  static constexpr std::int64_t maximumReadBufferBytes = DuplicateAnalysisConfiguration::readBufferBytesLimit;
  // The sample digest reads through a buffer of at most this.
  static constexpr std::int64_t sampleBufferBytesLimit = 262'144;

  LocalDuplicateContentReader() : descriptorCache_(std::make_shared<DuplicateRangeDescriptorCache>()) {}

  std::expected<DuplicateContentDigest, DuplicateFileReaderError> rangeDigest(
      const DuplicatePathObservation& observation, std::int64_t offset, std::int64_t length,
      std::int64_t readBufferBytes, const std::function<bool()>& isCancelled) const override;
  std::array<std::expected<DuplicateContentDigest, DuplicateFileReaderError>, 2> rangeDigestPair(
      const DuplicatePathObservation& first, const DuplicatePathObservation& second, std::int64_t offset,
      std::int64_t length, std::int64_t readBufferBytes, const std::function<bool()>& isCancelled) const override;
  std::expected<DuplicateContentDigest, DuplicateFileReaderError> sampleDigest(
      const DuplicatePathObservation& observation, std::int64_t sampleBytes,
      const std::function<bool()>& isCancelled) const override;
  std::expected<DuplicateContentDigest, DuplicateFileReaderError> fullDigest(
      const DuplicatePathObservation& observation, std::int64_t readBufferBytes,
      const std::function<bool()>& isCancelled) const override;

 private:
  std::shared_ptr<DuplicateRangeDescriptorCache> descriptorCache_;
};

}  // namespace quorrel
