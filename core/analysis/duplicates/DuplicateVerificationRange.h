#pragma once

#include <cstdint>

#include "platform/crypto/Sha256.h"

namespace quorrel {

// One byte range of a size group's files to digest: a head or tail sample, or a block of the
// middle.
struct DuplicateVerificationRange {
  enum class Stage { sample, verification };

  std::int64_t offset = 0;
  std::int64_t length = 0;  // at least 1
  Stage stage = Stage::sample;

  friend bool operator==(const DuplicateVerificationRange&, const DuplicateVerificationRange&) = default;
};

// The key of one digest bucket while a group is refined: the 32 digest bytes.
using DigestKey = Sha256::Digest;

}  // namespace quorrel
