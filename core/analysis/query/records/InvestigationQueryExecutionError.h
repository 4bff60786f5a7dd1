#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/query/records/InvestigationQueryValidationError.h"
#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// Why an investigation query produced no result: it is invalid (with every validation problem),
// its scope is not in the snapshot, or it was cancelled. Never a partial result.
struct InvestigationQueryExecutionError {
  enum class Code : std::uint8_t { invalidQuery, scopePathNotFound, scopePathOutsideSnapshot, cancelled };

  Code code = Code::invalidQuery;
  std::optional<std::string> field;
  std::string message;
  std::vector<InvestigationQueryValidationError> validationErrors;

  static InvestigationQueryExecutionError invalidQuery(std::vector<InvestigationQueryValidationError> errors);
  static InvestigationQueryExecutionError scopePathNotFound();
  static InvestigationQueryExecutionError scopePathOutsideSnapshot();
  static InvestigationQueryExecutionError cancelled();

  std::string_view codeText() const noexcept;

  nlohmann::json toJson() const;
  static std::expected<InvestigationQueryExecutionError, JsonDecodeError> fromJson(const nlohmann::json& json);

  friend bool operator==(const InvestigationQueryExecutionError&, const InvestigationQueryExecutionError&) = default;
};

template <>
struct RawValueNames<InvestigationQueryExecutionError::Code> {
  static constexpr std::array<std::string_view, 4> names{"invalidQuery", "scopePathNotFound",
                                                         "scopePathOutsideSnapshot", "cancelled"};
};

}  // namespace quorrel
