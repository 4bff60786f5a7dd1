#pragma once

#include <cstdint>

namespace quorrel {

// What the saved-filters record may hold; the store always uses these values.
struct InvestigationFilterStoreLimits {
  std::int64_t savedCount = 100;      // saved filters kept
  std::int64_t recentCount = 25;      // recent searches kept
  std::int64_t nameLength = 80;       // user-perceived characters of a saved filter's name
  std::int64_t recordBytes = 65'536;  // one saved filter or recent search, encoded alone
  std::int64_t payloadBytes = 524'288;  // the whole record

  friend bool operator==(const InvestigationFilterStoreLimits&, const InvestigationFilterStoreLimits&) = default;
};

}  // namespace quorrel
