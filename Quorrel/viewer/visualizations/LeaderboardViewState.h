#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/viewer/model/LeaderboardRowModel.h"

namespace quorrel {

// What the Largest Files list shows and what its selection and keys do, apart from drawing.
// Qt-free, stateless; main queue only.
struct LeaderboardViewState {
  static constexpr std::string_view selectionNoteText =
      "The selected item is not part of the current Largest Files results.";
  static constexpr std::string_view thisFolderText = "This folder";

  enum class Content { list, empty, progress };
  struct EmptyState {
    std::string title;
    std::string symbol;
    std::string description;
    friend bool operator==(const EmptyState&, const EmptyState&) = default;
  };
  // What a change of the list's own selection asks of the viewer.
  struct SelectionAction {
    enum class Kind { none, selectionChange, tap };
    Kind kind = Kind::none;
    std::optional<std::string> path;
    friend bool operator==(const SelectionAction&, const SelectionAction&) = default;
  };

  // The rows the search leaves, in order: include keeps matches, exclude drops them; a
  // highlight keeps all (dimmed instead).
  static std::vector<LeaderboardRowModel> filteredRows(const std::optional<std::vector<LeaderboardRowModel>>& rows,
                                                       const InvestigationPresentationState& search);
  static double rowOpacity(const LeaderboardRowModel& row, const InvestigationPresentationState& search);
  static Content content(const std::optional<std::vector<LeaderboardRowModel>>& rows, std::size_t filteredCount);
  static EmptyState emptyState(bool searchActive);
  // "1,234 files".
  static std::string headerText(std::size_t filteredCount);
  static bool showsSelectionNote(const std::optional<std::string>& selectedPath,
                                 const std::vector<LeaderboardRowModel>& filtered);
  // Of the largest remaining row (the first); 0 without a positive maximum.
  static double barFraction(std::int64_t sizeBytes, std::int64_t maximumBytes);
  static std::string folderLine(const LeaderboardRowModel& row);
  static FileKindCategory category(const LeaderboardRowModel& row);
  // The list selected `listPath` (none: it cleared its selection) while the viewer has `selectedPath`.
  // A clear never drops a viewer selection the list cannot show.
  static SelectionAction listSelectionChanged(const std::optional<std::string>& listPath,
                                              const std::optional<std::string>& selectedPath,
                                              const std::vector<LeaderboardRowModel>& filtered,
                                              bool hasSelectionChangeHandler);
  // What the context menu is for: the first selected row, else the shown folder.
  static std::string menuTarget(const std::optional<std::string>& selectedRow, const std::string& parentPath);
};

}  // namespace quorrel
