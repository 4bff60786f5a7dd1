/*
 * Decides which rows the largest-files list shows, how they look and what a change in the list's
 * selection asks of the viewer. An absent row list means the result is still pending, while an
 * empty one means there is nothing to show. filteredRows flattens both to an empty vector, so
 * content needs the original optional as well as the filtered count to tell them apart.
 */
#include "Quorrel/viewer/visualizations/LeaderboardViewState.h"

#include <algorithm>

#include "Quorrel/layout/FileKindPalette.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

std::vector<LeaderboardRowModel> LeaderboardViewState::filteredRows(
    const std::optional<std::vector<LeaderboardRowModel>>& rows, const InvestigationPresentationState& search) {
  if (!rows) {
    return {};
  }
  if (!search.isActive || search.mode == InvestigationFilterMode::highlightOnly) {
    return *rows;
  }
  const bool include = search.mode == InvestigationFilterMode::includeMatches;
  std::vector<LeaderboardRowModel> kept;
  std::ranges::copy_if(*rows, std::back_inserter(kept), [&](const LeaderboardRowModel& row) {
    // One comparison serves both modes: include keeps rows whose membership is true, exclude those
    // where it is false. Context paths play no part here.
    return search.matchedPaths->contains(row.path) == include;
  });
  return kept;
}

double LeaderboardViewState::rowOpacity(const LeaderboardRowModel& row, const InvestigationPresentationState& search) {
  // The match set is dereferenced after the mode tests, so an inactive search never touches it.
  const bool dimmed = search.isActive && search.mode == InvestigationFilterMode::highlightOnly &&
                      !search.matchedPaths->contains(row.path);
  return dimmed ? 0.28 : 1;
}

LeaderboardViewState::Content LeaderboardViewState::content(const std::optional<std::vector<LeaderboardRowModel>>& rows,
                                                            std::size_t filteredCount) {
  if (filteredCount > 0) {
    return Content::list;
  }
  // Reached with no rows to list: a delivered result shows the empty state, a pending one shows
  // progress, even while a search is active.
  return rows ? Content::empty : Content::progress;
}

LeaderboardViewState::EmptyState LeaderboardViewState::emptyState(bool searchActive) {
  if (searchActive) {
    return {"No matching large files", "line.3.horizontal.decrease.circle",
            "No item in the current Largest Files result passes the shared filter."};
  }
  return {"No files", "doc", "This folder does not contain any indexed files."};
}

std::string LeaderboardViewState::headerText(std::size_t filteredCount) {
  std::string digits = std::to_string(filteredCount);
  // Commas go in from the right, so earlier insertions do not shift later positions: "1234567"
  // gets one at 4, then at 1, giving "1,234,567". The index is signed because short numbers start
  // at zero or below, which ends the loop at once.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits + (filteredCount == 1 ? " file" : " files");
}

bool LeaderboardViewState::showsSelectionNote(const std::optional<std::string>& selectedPath,
                                              const std::vector<LeaderboardRowModel>& filtered) {
  // With nothing selected there is no note; otherwise it appears when the filtered rows lack the
  // selected path.
  return selectedPath && std::ranges::none_of(filtered, [&](const auto& row) { return row.path == *selectedPath; });
}

double LeaderboardViewState::barFraction(std::int64_t sizeBytes, std::int64_t maximumBytes) {
  // Guards the division for an empty or all-zero list. The clamp then keeps the bar within its
  // track for negative sizes or sizes above the maximum.
  if (maximumBytes < 1) {
    return 0;
  }
  return std::clamp(static_cast<double>(sizeBytes) / static_cast<double>(maximumBytes), 0.0, 1.0);
}

std::string LeaderboardViewState::folderLine(const LeaderboardRowModel& row) {
  return row.breadcrumb.empty() ? std::string(thisFolderText) : displayedName(row.breadcrumb);
}

FileKindCategory LeaderboardViewState::category(const LeaderboardRowModel& row) {
  return FileKindPalette::category(row.name, NodeKind::file, row.path);
}

LeaderboardViewState::SelectionAction LeaderboardViewState::listSelectionChanged(
    const std::optional<std::string>& listPath, const std::optional<std::string>& selectedPath,
    const std::vector<LeaderboardRowModel>& filtered, bool hasSelectionChangeHandler) {
  using Kind = SelectionAction::Kind;
  if (listPath) {
    // The list is merely echoing the viewer's own selection, so reporting it again would be
    // redundant.
    if (listPath == selectedPath) {
      return {};
    }
    // Without a selection handler the choice goes out as a tap instead.
    return {hasSelectionChangeHandler ? Kind::selectionChange : Kind::tap, listPath};
  }
  // An empty list selection counts as the user's clearing if the selected row is among the
  // filtered ones. When a filter has hidden that row, the list has nothing to highlight and the
  // viewer's selection must survive. Without a handler the clearing is dropped, as no tap is sent
  // without a path.
  const bool shown = selectedPath && std::ranges::any_of(filtered, [&](const auto& row) {
                       return row.path == *selectedPath;
                     });
  if (!shown || !hasSelectionChangeHandler) {
    return {};
  }
  return {Kind::selectionChange, std::nullopt};
}

std::string LeaderboardViewState::menuTarget(const std::optional<std::string>& selectedRow,
                                             const std::string& parentPath) {
  // With no row selected, the menu acts on the folder being shown.
  return selectedRow.value_or(parentPath);
}

}  // namespace quorrel
