#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why a run ended without a result. It carries no text: callers word it.
enum class DuplicateAnalysisError {
  invalidConfiguration,  // a configuration field lies outside its range
  cancelled,             // the run was cancelled
};

template <>
struct RawValueNames<DuplicateAnalysisError> {
  static constexpr std::array<std::string_view, 2> names{"invalidConfiguration", "cancelled"};
};

}  // namespace quorrel
