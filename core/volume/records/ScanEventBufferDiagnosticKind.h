#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Which kind of scan an event buffer served.
enum class ScanEventBufferDiagnosticKind {
  initial,           // the initial scan or a user rescan
  fullRecovery,      // a full recovery rescan
  targetedRecovery,  // a targeted subtree rescan
};

template <>
struct RawValueNames<ScanEventBufferDiagnosticKind> {
  static constexpr std::array<std::string_view, 3> names{"initial", "fullRecovery", "targetedRecovery"};
};

}  // namespace quorrel
