#pragma once

#include <cstdint>

namespace quorrel {

// The totals a baseline file states in its header beside those recounted while its tree was read
// (files and symbolic links, and the sum of their sizes). Nothing refuses a file whose totals
// disagree; the record only makes the disagreement visible to whoever judges the file.
struct BaselineIntegrity {
  std::int64_t headerFileCount = 0;
  std::int64_t decodedFileCount = 0;
  std::int64_t headerTotalBytes = 0;
  std::int64_t decodedTotalBytes = 0;

  bool isConsistent() const noexcept {
    return headerFileCount == decodedFileCount && headerTotalBytes == decodedTotalBytes;
  }

  friend bool operator==(const BaselineIntegrity&, const BaselineIntegrity&) = default;
};

}  // namespace quorrel
