#pragma once

#include <array>
#include <string>
#include <string_view>

#include "Quorrel/search/InvestigationFilterStoreLimits.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

enum class InvestigationFilterStoreErrorCode {
  emptyName,
  nameTooLong,
  duplicateName,
  savedFilterNotFound,
  savedFilterLimitReached,
  identifierGenerationFailed,
  invalidFilter,
  recordTooLarge,
  payloadTooLarge,
  encodingFailed,
};

template <>
struct RawValueNames<InvestigationFilterStoreErrorCode> {
  static constexpr std::array<std::string_view, 10> names{
      "empty_name",      "name_too_long",  "duplicate_name",    "saved_filter_not_found",
      "saved_filter_limit_reached", "identifier_generation_failed", "invalid_filter", "record_too_large",
      "payload_too_large", "encoding_failed",
  };
};

// Why the saved-filters store refused a change; nothing was written and neither list changed.
// The message is the sentence the user sees.
struct InvestigationFilterStoreError {
  InvestigationFilterStoreErrorCode code;
  std::string message;

  // The error of `code` with its message, naming the limits where it quotes one.
  static InvestigationFilterStoreError make(InvestigationFilterStoreErrorCode code,
                                            const InvestigationFilterStoreLimits& limits = {});

  std::string_view codeText() const noexcept { return rawValue(code); }

  friend bool operator==(const InvestigationFilterStoreError&, const InvestigationFilterStoreError&) = default;
};

}  // namespace quorrel
