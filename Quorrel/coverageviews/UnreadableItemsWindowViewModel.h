#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/coverageviews/ScanCoveragePresentation.h"
#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"

namespace quorrel {

// The Unreadable Items window's state: the snapshot it was last given, which rows show (the
// likely system-protected ones only while the user includes them), and the selected paths, kept
// to rows that still show. Main queue only.
class UnreadableItemsWindowViewModel {
 public:
  static constexpr std::string_view toggleTitle = "Include likely system-protected paths";
  static constexpr std::string_view toggleHelp = "Show likely system-protected entries in this scan's retained list";
  static constexpr std::string_view expectedRestrictionLabel = "Likely system-protected";
  static constexpr std::string_view placeholderTitle = "No Retained Paths to Show";
  static constexpr std::string_view revealTitle = "Reveal in File Manager";
  static constexpr std::string_view rescanTitle = "Rescan";

  UnreadableItemsWindowViewModel(UnreadableItemsSnapshot snapshot, bool includesExpectedRestrictions);

  // A new snapshot: the selection keeps the paths that are still rows (and still show, once the
  // window has been shown).
  void update(UnreadableItemsSnapshot snapshot);
  // The user's toggle: hiding rows deselects them, once the window has been shown.
  void setIncludesExpectedRestrictions(bool included);
  void markShown() { shown_ = true; }
  void setSelection(std::set<std::string> paths) { selection_ = std::move(paths); }

  const UnreadableItemsSnapshot& snapshot() const { return snapshot_; }
  const std::set<std::string>& selection() const { return selection_; }
  bool includesExpectedRestrictions() const { return includesExpected_; }
  std::vector<UnreadableItemsSnapshot::Row> visibleRows() const;
  // The row paths among `paths`, sorted; what is not a row is dropped.
  std::vector<std::string> urls(const std::set<std::string>& paths) const;

  bool showsToggle() const { return snapshot_.expectedSystemRestrictionCount >= 1; }
  std::string headline(std::string_view volumeName, const GroupedCountFormatter& grouped) const;
  std::string placeholderDescription() const;
  std::string footerNote(const GroupedCountFormatter& grouped) const;
  bool footerNoteHasSymbol() const { return snapshot_.omittedCount >= 1; }
  std::string selectionSummary(const GroupedCountFormatter& grouped) const;
  bool canAct() const { return !selection_.empty(); }
  std::string revealHelp() const;
  std::string rescanHelp() const;

  // The paths grouped by containing folder, each path once (written with "." or ".." or not),
  // folders and paths within a folder in ascending order: one file-manager window per group.
  static std::vector<std::vector<std::string>> revealGroups(const std::vector<std::string>& paths);

 private:
  void pruneSelection(const std::vector<UnreadableItemsSnapshot::Row>& rows);

  UnreadableItemsSnapshot snapshot_;
  std::set<std::string> selection_;
  bool includesExpected_ = false;
  bool shown_ = false;
};

}  // namespace quorrel
