#pragma once

#include <string>
#include <vector>

#include "core/coverage/storage/StorageAccountingResult.h"

namespace quorrel {

// A storage accounting's overall status in words: a title, a summary, its tone, and four facts
// (scan scope, arithmetic, enumeration, deletion forecast).
struct StorageAccountingStatusPresentation {
  enum class Tone { positive, caution, problem, unavailable };

  struct Fact {
    std::string label;
    std::string value;
    std::string detail;
    friend bool operator==(const Fact&, const Fact&) = default;
  };

  std::string title;
  std::string summary;
  Tone tone = Tone::unavailable;
  std::vector<Fact> facts;

  // Unavailable completeness wins over inconsistency, which wins over the rest.
  static StorageAccountingStatusPresentation of(const StorageAccountingResult& result);

  friend bool operator==(const StorageAccountingStatusPresentation&, const StorageAccountingStatusPresentation&) = default;
};

}  // namespace quorrel
