/*
 * Turns change entries into display text and decides which row of the list is selected and what it
 * may lead to. An update replaces the whole input and then repairs the selection against the new
 * entries, so the id rather than the position carries the selection across updates. Activation and
 * Quick Look pass through actionableEntry, which asks isPresent_ at the moment of the call instead
 * of keeping an earlier answer. The selection changes only in setSelection, which reports it to
 * the handlers.
 */
#include "Quorrel/changelog/ChangeLogViewState.h"
#include "platform/format/DisplayText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <utility>

namespace quorrel {

ChangeKindPresentation changeKindPresentation(FSDelta::Kind kind) {
  switch (kind) {
    case FSDelta::Kind::added: return {"Created", "plus.circle.fill", ChangeKindTint::green};
    case FSDelta::Kind::modified: return {"Modified", "pencil.circle.fill", ChangeKindTint::blue};
    case FSDelta::Kind::removed: return {"Deleted", "minus.circle.fill", ChangeKindTint::red};
    case FSDelta::Kind::renamed: return {"Renamed", "arrow.left.arrow.right.circle.fill", ChangeKindTint::orange};
  }
  // Reached only by a value outside the enumerators; it is shown as a modification.
  return {"Modified", "pencil.circle.fill", ChangeKindTint::blue};
}

// For "a/b/c.txt" the last slash is at 3, so the name is "c.txt" and the folder "/a/b".
ChangeLogItemName changeLogItemName(std::string_view relativePath) {
  const std::size_t slash = relativePath.rfind('/');
  if (slash == std::string_view::npos) {
    return {displayedName(relativePath), {}};
  }
  const std::string_view last = relativePath.substr(slash + 1);
  if (last.empty()) {
    // A path ending in "/" names the folder itself; only "/" is left as it is.
    return {displayedName(relativePath), {}};
  }
  return {displayedName(last), displayedName("/" + std::string(relativePath.substr(0, slash)))};
}

std::string changeLogTimeText(Timestamp time) {
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(time));
  std::tm local{};
  // When localtime_r fails, the zeroed struct prints as 00:00:00.
  if (localtime_r(&seconds, &local) == nullptr) {
    local = std::tm{};
  }
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text.data();
}

std::string changeLogCountText(std::size_t shown, std::int64_t seen, const GroupedCountFormatter& grouped) {
  // The cast keeps the comparison signed on both sides. Equal counts fall through to the "recent"
  // wording.
  if (static_cast<std::int64_t>(shown) < seen) {
    return "Newest " + std::to_string(shown) + " of " + grouped(seen);
  }
  return std::to_string(shown) + " recent";
}

std::string changeLogRowAccessibleName(const ViewerChangeLogEntry& entry) {
  return "Show " + std::string(changeKindPresentation(entry.kind).label) + " item " + displayedName(entry.relativePath) +
         " in file list";
}

ChangeLogViewState::ChangeLogViewState(Handlers handlers, IsPresent isPresent)
    : handlers_(std::move(handlers)), isPresent_(std::move(isPresent)) {}

void ChangeLogViewState::update(ChangeLogInput input) {
  // Compared before input_ is overwritten, since the old path is gone afterwards. The first call
  // counts as a change, so a path already selected in the viewer finds its row at once.
  const bool viewerSelectionChanged = !hasShown_ || input.viewerSelection != input_.viewerSelection;
  input_ = std::move(input);
  if (selectedID_ && entry(selectedID_) == nullptr) {
    setSelection(std::nullopt);
  }
  // Followed only when the viewer's selection moved; otherwise each refresh would undo a row
  // picked in this list. A path without an entry leaves the current row alone, and with several
  // entries for one path the newest wins, as it comes first.
  if (viewerSelectionChanged && input_.viewerSelection) {
    const auto match = std::ranges::find(input_.entries, *input_.viewerSelection, &ViewerChangeLogEntry::fullPath);
    if (match != input_.entries.end()) {
      setSelection(match->id);
    }
  }
  hasShown_ = true;
}

void ChangeLogViewState::select(std::optional<std::int64_t> id) {
  // An unknown id clears the selection instead of keeping the old one. An inert row can still be
  // selected.
  setSelection(entry(id) != nullptr ? id : std::nullopt);
}

bool ChangeLogViewState::activateSelection() {
  const ViewerChangeLogEntry* chosen = actionableEntry(selectedID_);
  if (chosen == nullptr) {
    return false;
  }
  handlers_.select(*chosen);
  return true;
}

void ChangeLogViewState::activate(std::int64_t id) {
  if (const ViewerChangeLogEntry* chosen = actionableEntry(id)) {
    handlers_.select(*chosen);
  }
}

bool ChangeLogViewState::offersQuickLook(std::optional<std::int64_t> id) const {
  return actionableEntry(id) != nullptr;
}

void ChangeLogViewState::quickLook(std::int64_t id) {
  if (const ViewerChangeLogEntry* chosen = actionableEntry(id)) {
    handlers_.quickLook(chosen->fullPath);
  }
}

std::optional<std::size_t> ChangeLogViewState::selectedRow() const {
  const ViewerChangeLogEntry* selected = entry(selectedID_);
  if (selected == nullptr) {
    return std::nullopt;
  }
  // entry() points into the contiguous entries vector, so the pointer difference is the row
  // number.
  return static_cast<std::size_t>(selected - input_.entries.data());
}

bool ChangeLogViewState::isActionable(const ViewerChangeLogEntry& entry) const {
  return entry.kind != FSDelta::Kind::removed && isPresent_(entry.fullPath);
}

std::string ChangeLogViewState::countText(const GroupedCountFormatter& grouped) const {
  return changeLogCountText(input_.entries.size(), input_.changeCount, grouped);
}

// The returned pointer is valid only until the next update replaces the entries.
const ViewerChangeLogEntry* ChangeLogViewState::entry(std::optional<std::int64_t> id) const {
  if (!id) {
    return nullptr;
  }
  const auto found = std::ranges::find(input_.entries, *id, &ViewerChangeLogEntry::id);
  return found == input_.entries.end() ? nullptr : &*found;
}

const ViewerChangeLogEntry* ChangeLogViewState::actionableEntry(std::optional<std::int64_t> id) const {
  const ViewerChangeLogEntry* found = entry(id);
  return found != nullptr && isActionable(*found) ? found : nullptr;
}

void ChangeLogViewState::setSelection(std::optional<std::int64_t> id) {
  // An unchanged id must not report again, because refreshes may set the same row repeatedly.
  if (id == selectedID_) {
    return;
  }
  selectedID_ = id;
  const ViewerChangeLogEntry* chosen = actionableEntry(selectedID_);
  // A selected but inert row is reported as none, so the handler receives only entries that can be
  // acted on.
  handlers_.selectionChanged(chosen != nullptr ? std::optional(*chosen) : std::nullopt);
}

}  // namespace quorrel
