#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How the largest-files list draws its rows: a plain table or bars scaled by size.
enum class LeaderboardRowDesign { table, bars };

template <>
struct RawValueNames<LeaderboardRowDesign> {
  static constexpr std::array<std::string_view, 2> names{"table", "bars"};
};

constexpr std::string_view title(LeaderboardRowDesign design) {
  return design == LeaderboardRowDesign::table ? "Table" : "Bars";
}

}  // namespace quorrel
