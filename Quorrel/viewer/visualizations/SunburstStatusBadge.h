#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/search/InvestigationPresentationState.h"

namespace quorrel {

// The sunburst's top-left badge: which file kind the statistics panel highlights, whether a
// search filter is applied (with its progress and whether its emphasis is partial), and what a
// screen reader hears of it. A value; any thread.
struct SunburstStatusBadge {
  std::optional<std::string> categoryText;  // "Highlighting " and the kind
  std::optional<std::string> filterText;    // "Highlighting matches" or "Filter applied"
  bool loading = false;                     // the filter is still evaluated
  bool partial = false;                     // shown beside the filter text
  std::string accessibilityLabel;

  static constexpr std::string_view categorySymbol = "line.3.horizontal.decrease.circle.fill";
  static constexpr std::string_view filterSymbol = "magnifyingglass.circle.fill";
  static constexpr std::string_view partialSymbol = "exclamationmark.triangle.fill";
  static constexpr std::string_view partialText = "Partial";
  static constexpr std::string_view partialHelp =
      "The Sunburst emphasis is partial. Refine the filter for complete membership.";

  // None without a highlighted kind and without an active search. Without a complete published
  // result (none, cut at its limit, or no search at all) or with more emphasised slices than
  // drawn, the emphasis counts as partial.
  static std::optional<SunburstStatusBadge> of(std::optional<FileKindCategory> category,
                                               const InvestigationPresentationState& search, bool emphasisTruncated,
                                               bool loading);

  friend bool operator==(const SunburstStatusBadge&, const SunburstStatusBadge&) = default;
};

}  // namespace quorrel
