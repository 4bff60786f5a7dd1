/*
 * Holds the state behind a list of unreadable paths: the snapshot, a toggle for expected
 * restrictions and a selection stored as a set of paths. Replacing the snapshot drops selected
 * paths that no longer exist in it; paths merely hidden by the toggle are dropped only while
 * `shown_` is set. The text and path methods read this state without changing it, and
 * `revealGroups` works purely on the paths it is given.
 */
#include "Quorrel/coverageviews/UnreadableItemsWindowViewModel.h"
#include "platform/format/DisplayText.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace quorrel {
namespace {

std::vector<std::string> unreadableRowPaths(const std::vector<UnreadableItemsSnapshot::Row>& rows) {
  std::vector<std::string> paths;
  paths.reserve(rows.size());
  for (const UnreadableItemsSnapshot::Row& row : rows) {
    paths.push_back(row.path);
  }
  return paths;
}

std::string standardizedUnreadablePath(const std::string& path) {
  // Purely textual: the disk is not consulted and links are not resolved, so it also works for
  // paths that are gone or unreadable. "/a/./b/../c/" becomes "/a/c/", then "/a/c".
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  // The size check keeps the root "/" from becoming an empty string.
  if (normal.size() > 1 && normal.ends_with('/')) {
    normal.pop_back();
  }
  return normal;
}

}  // namespace

UnreadableItemsWindowViewModel::UnreadableItemsWindowViewModel(UnreadableItemsSnapshot snapshot,
                                                               bool includesExpectedRestrictions)
    : snapshot_(std::move(snapshot)), includesExpected_(includesExpectedRestrictions) {}

void UnreadableItemsWindowViewModel::update(UnreadableItemsSnapshot snapshot) {
  // Must be taken before the snapshot is replaced, because visibleRows reads `snapshot_`.
  const std::vector<std::string> visibleBefore = unreadableRowPaths(visibleRows());
  snapshot_ = std::move(snapshot);
  // Prunes against all rows, hidden ones included, so a selected path that the toggle hides can
  // survive this step.
  pruneSelection(snapshot_.rows);
  // Hidden paths go only if the visible list really changed. Paths are compared in order, so a
  // reordering counts as a change but a new reason for the same path does not.
  if (shown_ && unreadableRowPaths(visibleRows()) != visibleBefore) {
    pruneSelection(visibleRows());
  }
}

void UnreadableItemsWindowViewModel::setIncludesExpectedRestrictions(bool included) {
  if (included == includesExpected_) {
    return;
  }
  includesExpected_ = included;
  // Turning the toggle off drops selected expected restrictions here; while not shown, they stay
  // selected.
  if (shown_) {
    pruneSelection(visibleRows());
  }
}

std::vector<UnreadableItemsSnapshot::Row> UnreadableItemsWindowViewModel::visibleRows() const {
  return snapshot_.visibleRows(includesExpected_);
}

std::vector<std::string> UnreadableItemsWindowViewModel::urls(const std::set<std::string>& paths) const {
  std::vector<std::string> chosen;
  // Looks through all rows regardless of the toggle, and ignores requested paths that the snapshot
  // does not hold.
  for (const UnreadableItemsSnapshot::Row& row : snapshot_.rows) {
    if (paths.contains(row.path)) {
      chosen.push_back(row.path);
    }
  }
  // std::unique removes only neighbouring repeats, so the sort has to come first; the result is
  // therefore in path order, not report order.
  std::ranges::sort(chosen);
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return chosen;
}

std::string UnreadableItemsWindowViewModel::headline(std::string_view volumeName,
                                                     const GroupedCountFormatter& grouped) const {
  const char* const noun = snapshot_.observedCount == 1 ? " path was" : " paths were";
  return grouped(snapshot_.observedCount) + noun + " observed as unreadable while scanning " +
         displayedName(volumeName) + ".";
}

std::string UnreadableItemsWindowViewModel::placeholderDescription() const {
  // Meant for a list with no visible rows, which is not checked here. In that case any rows that
  // exist with the toggle off must all be expected restrictions, as the text says.
  if (!includesExpected_ && !snapshot_.rows.empty()) {
    return "Only likely system-protected paths are retained. Turn on the toggle to show them.";
  }
  if (snapshot_.reportIsAvailable) {
    return "No exact unreadable path was retained in this bounded report.";
  }
  return "This scan retained only the unreadable count. Scan again to collect exact paths.";
}

std::string UnreadableItemsWindowViewModel::footerNote(const GroupedCountFormatter& grouped) const {
  if (snapshot_.omittedCount >= 1) {
    return grouped(snapshot_.omittedCount) + " additional observation" + (snapshot_.omittedCount == 1 ? "" : "s") +
           " not retained";
  }
  return "This list belongs to the scan shown in the volume window.";
}

std::string UnreadableItemsWindowViewModel::selectionSummary(const GroupedCountFormatter& grouped) const {
  if (selection_.empty()) {
    return "No selection";
  }
  // Counts distinct paths, so two rows with the same path count as one.
  return grouped(static_cast<std::int64_t>(selection_.size())) + " selected";
}

std::string UnreadableItemsWindowViewModel::revealHelp() const {
  return canAct() ? "Reveal in File Manager \u2014 open one file manager window per containing folder"
                  : "Reveal in File Manager \u2014 select one or more unreadable items first";
}

std::string UnreadableItemsWindowViewModel::rescanHelp() const {
  return canAct() ? "Rescan \u2014 retry the selected paths and update this scan"
                  : "Rescan \u2014 select one or more unreadable items first";
}

std::vector<std::vector<std::string>> UnreadableItemsWindowViewModel::revealGroups(
    const std::vector<std::string>& paths) {
  // The ordered map and sets fix the order of folders and members and merge repeats: "/b/y",
  // "/a/x/" and "/a/x" give the groups "/a/x" and "/b/y".
  std::map<std::string, std::set<std::string>> byFolder;
  for (const std::string& path : paths) {
    const std::string standardized = standardizedUnreadablePath(path);
    // The parent is taken from the standardized path, because parent_path of "/a/x/" would be
    // "/a/x" itself rather than "/a".
    byFolder[standardizedUnreadablePath(std::filesystem::path(standardized).parent_path().string())].insert(
        standardized);
  }
  std::vector<std::vector<std::string>> groups;
  for (auto& [folder, members] : byFolder) {
    groups.emplace_back(members.begin(), members.end());
  }
  return groups;
}

// Builds the new set from `rows`, so a selected path without a row there falls away and nothing
// new gets selected.
void UnreadableItemsWindowViewModel::pruneSelection(const std::vector<UnreadableItemsSnapshot::Row>& rows) {
  std::set<std::string> kept;
  for (const UnreadableItemsSnapshot::Row& row : rows) {
    if (selection_.contains(row.path)) {
      kept.insert(row.path);
    }
  }
  selection_ = std::move(kept);
}

}  // namespace quorrel
