#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How a viewer shows the matches of its active search: only them, everything but them, or
// everything with them highlighted. Stored by its raw value with every saved filter and recent
// search; allCases() is the list the editor offers.
enum class InvestigationFilterMode { includeMatches, excludeMatches, highlightOnly };

template <>
struct RawValueNames<InvestigationFilterMode> {
  static constexpr std::array<std::string_view, 3> names{"includeMatches", "excludeMatches", "highlightOnly"};
};

constexpr std::string_view title(InvestigationFilterMode mode) {
  switch (mode) {
    case InvestigationFilterMode::includeMatches:
      return "Include";
    case InvestigationFilterMode::excludeMatches:
      return "Exclude";
    case InvestigationFilterMode::highlightOnly:
      return "Highlight";
  }
  return {};
}

constexpr std::string_view detailText(InvestigationFilterMode mode) {
  switch (mode) {
    case InvestigationFilterMode::includeMatches:
      return "Lists show matches; spatial views dim other tiles while preserving layout.";
    case InvestigationFilterMode::excludeMatches:
      return "Lists omit matches; spatial views dim matching tiles while preserving layout.";
    case InvestigationFilterMode::highlightOnly:
      return "Keep spatial context and emphasize matches.";
  }
  return {};
}

}  // namespace quorrel
