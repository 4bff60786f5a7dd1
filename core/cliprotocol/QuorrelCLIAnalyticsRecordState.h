#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Where a spooled analytics event stands; "all" only filters a request, no record has it.
enum class QuorrelCLIAnalyticsRecordState { pending, sent, all };

template <>
struct RawValueNames<QuorrelCLIAnalyticsRecordState> {
  static constexpr std::array<std::string_view, 3> names{"pending", "sent", "all"};
};

}  // namespace quorrel
