#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Whether the scan an event buffer served is running, and else how it ended.
enum class ScanEventBufferDiagnosticState { active, completed, cancelled, failed };

template <>
struct RawValueNames<ScanEventBufferDiagnosticState> {
  static constexpr std::array<std::string_view, 4> names{"active", "completed", "cancelled", "failed"};
};

}  // namespace quorrel
