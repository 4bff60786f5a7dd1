#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "Quorrel/search/SearchFilterViewer.h"
#include "core/analysis/query/InvestigationNodeResult.h"

namespace quorrel {

// The results pane's rules: its title, subtitle and body, and how the list's selection, Return
// and double-click reach the viewer's selection. It keeps no state; every answer reads the viewer.
class SearchResultsPane {
 public:
  enum class Body { searching, unavailable, noMatches, buildFilter, list };
  enum class Subtitle { none, selectToReveal, truncated };

  static constexpr std::string_view truncatedText =
      "Showing 100,000 largest matches. Narrow the filter for complete lists and highlights.";
  static constexpr std::string_view selectToRevealText = "Select a row to reveal it in the file browser";
  static constexpr std::string_view outsideResultsText = "The selected item is not part of the current search results.";
  static constexpr std::string_view buildFilterText =
      "This list only shows matches \u2014 it stays empty, not your full file set, until you add a condition on the "
      "left and choose Apply to Viewer.";

  explicit SearchResultsPane(SearchFilterViewer& viewer) : viewer_(viewer) {}

  // "Matches" without a result, else "1 match" or "12,345 matches" (the full count).
  std::string title() const;
  Subtitle subtitle() const;
  // The small spinner: a newer evaluation runs while a result is shown.
  bool showsRefreshing() const { return viewer_.isLoading() && viewer_.result().has_value(); }
  Body body() const;
  // The note above the list: the viewer's selection is not one of the matches.
  std::optional<std::string> selectionOutsideResultsMessage() const;

  // The row the list shows selected: the viewer's selection.
  std::optional<std::string> selection() const { return viewer_.selectedPath(); }
  // The list's selection moved: another path is revealed without history; losing the selection
  // clears the viewer's only when it was one of the matches.
  void setSelection(const std::optional<std::string>& path);
  // Return: reveals the selected match with history; false (left to other handlers) when there
  // is no selection or it is not among `matches`.
  bool handleReturnKey(const InvestigationNodeResult& matches);
  // Double-click: the first path of `selected` (the list allows one), as Return.
  void commitSelection(const std::set<std::string>& selected, const InvestigationNodeResult& matches);

 private:
  SearchFilterViewer& viewer_;
};

}  // namespace quorrel
