#pragma once

#include <cstdint>

#include "platform/crypto/Sha256.h"

namespace quorrel {

// A content reader's answer: how many content bytes it read and the SHA-256 of its input.
struct DuplicateContentDigest {
  std::int64_t bytesRead = 0;
  Sha256::Digest digest{};

  friend bool operator==(const DuplicateContentDigest&, const DuplicateContentDigest&) = default;
};

}  // namespace quorrel
