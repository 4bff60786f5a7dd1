#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/coverageviews/ScanCoveragePresentation.h"
#include "Quorrel/viewer/model/ViewerChangeLogEntry.h"

namespace quorrel {

enum class ChangeKindTint { green, blue, red, orange };

// How a row shows its kind of change.
struct ChangeKindPresentation {
  std::string_view label;
  std::string_view symbol;
  ChangeKindTint tint;
};

ChangeKindPresentation changeKindPresentation(FSDelta::Kind kind);

// A row's item as display text (displayedName): its name, and its folder below the root
// ("/Documents"), empty when the item lies in the root itself.
struct ChangeLogItemName {
  std::string name;
  std::string folder;
};

ChangeLogItemName changeLogItemName(std::string_view relativePath);
// "09:05:01", in the local time zone.
std::string changeLogTimeText(Timestamp time);
// "Newest 30 of 1,204" while older changes were let go, else "12 recent".
std::string changeLogCountText(std::size_t shown, std::int64_t seen, const GroupedCountFormatter& grouped);
// "Show Created item Documents/q3.pdf in file list".
std::string changeLogRowAccessibleName(const ViewerChangeLogEntry& entry);

// What the viewer's change log shows at one moment.
struct ChangeLogInput {
  std::vector<ViewerChangeLogEntry> entries;  // newest first
  std::int64_t changeCount = 0;               // every change seen in the current journal
  bool historyTruncated = false;
  std::optional<std::string> viewerSelection;  // the viewer's selected path
};

// The change log's list: which row is selected, and what a selection, a double click, Return and
// the context menu lead to. A row leads somewhere only while its item is still in the viewer's
// tree and it records no deletion; other rows stay listed but inert. The selection follows the
// viewer's, and is let go when its row is trimmed away. Main queue only.
class ChangeLogViewState {
 public:
  struct Handlers {
    std::function<void(const ViewerChangeLogEntry&)> select;                                // an activated row
    std::function<void(const std::optional<ViewerChangeLogEntry>&)> selectionChanged;       // actionable, or none
    std::function<void(const std::string& path)> quickLook;
  };
  // Whether an item of that full path is in the viewer's tree now.
  using IsPresent = std::function<bool(const std::string& fullPath)>;

  ChangeLogViewState(Handlers handlers, IsPresent isPresent);

  // The model's state as it is now; the first call is the view's first showing.
  void update(ChangeLogInput input);
  // The user's selection in the list (none: cleared).
  void select(std::optional<std::int64_t> id);
  // Return: activates the selected row; false (the key passes) when nothing was activated.
  bool activateSelection();
  void activate(std::int64_t id);  // a double click
  // Whether the context menu of that row offers Quick Look, and choosing it.
  bool offersQuickLook(std::optional<std::int64_t> id) const;
  void quickLook(std::int64_t id);

  const ChangeLogInput& input() const { return input_; }
  const std::optional<std::int64_t>& selectedID() const { return selectedID_; }
  std::optional<std::size_t> selectedRow() const;
  bool isActionable(const ViewerChangeLogEntry& entry) const;
  std::string countText(const GroupedCountFormatter& grouped) const;

 private:
  const ViewerChangeLogEntry* entry(std::optional<std::int64_t> id) const;
  const ViewerChangeLogEntry* actionableEntry(std::optional<std::int64_t> id) const;
  void setSelection(std::optional<std::int64_t> id);

  Handlers handlers_;
  IsPresent isPresent_;
  ChangeLogInput input_;
  std::optional<std::int64_t> selectedID_;
  bool hasShown_ = false;
};

}  // namespace quorrel
