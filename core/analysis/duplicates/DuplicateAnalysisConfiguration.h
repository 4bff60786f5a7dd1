#pragma once

#include <cstdint>

namespace quorrel {

// The limits and step sizes of one run. The engine refuses a configuration that is not valid.
struct DuplicateAnalysisConfiguration {
  static constexpr std::int64_t defaultSampleBytes = 1'048'576;
  static constexpr std::int64_t sampleBytesLimit = 1'048'576;
  static constexpr std::int64_t defaultVerificationBlockBytes = 4'194'304;
  static constexpr std::int64_t verificationBlockBytesLimit = 67'108'864;
  static constexpr std::int64_t defaultReadBufferBytes = 262'144;
  static constexpr std::int64_t readBufferBytesLimit = 16'777'216;
  static constexpr std::int64_t candidateObjectsLimit = 1'000'000;
  static constexpr std::int64_t defaultCandidatePathBytes = 67'108'864;
  static constexpr std::int64_t candidatePathBytesLimit = 268'435'456;
  static constexpr std::int64_t resultGroupsLimit = 10'000;
  static constexpr std::int64_t pathsPerObjectLimit = 4'096;
  static constexpr std::int64_t defaultRetainedPathBytes = 67'108'864;
  static constexpr std::int64_t retainedPathBytesLimit = 268'435'456;

  // The fields hold the values the app passes, but for the minimum size, which is the user's.
  std::int64_t minimumLogicalBytes = 0;                                 // files below are ignored; >= 0
  std::int64_t sampleBytes = defaultSampleBytes;                        // head and tail sample; 1 ... limit
  std::int64_t verificationBlockBytes = defaultVerificationBlockBytes;  // 1 ... limit
  std::int64_t readBufferBytes = defaultReadBufferBytes;                // largest single read; 1 ... limit
  std::int64_t maximumCandidateObjects = 250'000;                       // 1 ... limit
  std::int64_t maximumCandidatePathBytes = defaultCandidatePathBytes;   // UTF-8 path bytes; 1 ... limit
  std::int64_t maximumResultGroups = 1'000;                             // 1 ... limit
  std::int64_t maximumPathsPerObject = 128;                             // 1 ... limit
  std::int64_t maximumRetainedPathBytes = defaultRetainedPathBytes;     // 1 ... limit
  std::int64_t cancellationCheckInterval = 128;                         // steps between polls; >= 1
  std::int64_t progressInterval = 512;                                  // steps between reports; >= 1

  // Every field within its range.
  bool isValid() const noexcept;

  friend bool operator==(const DuplicateAnalysisConfiguration&, const DuplicateAnalysisConfiguration&) = default;
};

}  // namespace quorrel
