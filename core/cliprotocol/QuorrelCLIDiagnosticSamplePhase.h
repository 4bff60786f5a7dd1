#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Which runtime sample developer diagnostics report: the one after the viewer operation, or the
// one before it when no runtime was left afterwards.
enum class QuorrelCLIDiagnosticSamplePhase { postOperation, preOperationFallback };

template <>
struct RawValueNames<QuorrelCLIDiagnosticSamplePhase> {
  static constexpr std::array<std::string_view, 2> names{"post_operation", "pre_operation_fallback"};
};

}  // namespace quorrel
