/*
 * Decides what the Growth view says and shows, apart from any widget: texts and state of the save
 * button, failure messages, main content, filtered rows, bar lengths and the selection. Most of it
 * is computed purely from the arguments. The exception is selected_, one path shared by the
 * growers and shrinkers lists, which listSelectionChanged writes and returnKey reads. Rows are
 * looked up by path in the entries passed in, so a selection can outlast its row.
 */
#include "Quorrel/viewer/visualizations/GrowthViewState.h"

#include <algorithm>

#include "Quorrel/viewer/model/ViewerPaths.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// Returns a pointer into the caller's vector, valid until that vector changes; null for no path or
// no match.
const GrowthEntry* growthEntryAt(const std::optional<std::string>& path, const std::vector<GrowthEntry>& entries) {
  if (!path) {
    return nullptr;
  }
  const auto found = std::ranges::find(entries, *path, &GrowthEntry::path);
  return found == entries.end() ? nullptr : &*found;
}

// Subtracting as unsigned keeps the lowest value in range: -5 gives 5, and the minimum of int64
// gives 2^63, which a signed negation could not hold.
std::uint64_t growthMagnitude(std::int64_t delta) {
  return delta < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(delta) : static_cast<std::uint64_t>(delta);
}

std::string_view growthGateText(const GrowthViewState::Gate& gate) {
  return gate.recoverySession ? GrowthViewState::recoveryText : GrowthViewState::readOnlyText;
}

std::string_view growthUnfinishedText(const GrowthViewState::Gate& gate) {
  return gate.scanState == ViewerScanState::scanning ? GrowthViewState::waitText : GrowthViewState::rescanText;
}

}  // namespace

// An unfinished scan is named before read-only or recovery state, since it blocks saving by
// itself. A write in progress and readOnlyForSaving have no influence here.
std::optional<std::string> GrowthViewState::gateCaption(const Gate& gate) {
  if (!gate.canSaveStartingScan) {
    return std::string(growthUnfinishedText(gate));
  }
  if (!gate.safeModeEnabled) {
    return std::nullopt;
  }
  return std::string(growthGateText(gate));
}

// A running write outranks the other states. `replacing` matters just when the scan can be saved
// and safe mode is off.
std::string GrowthViewState::buttonHelp(const Gate& gate, bool replacing) {
  if (gate.writeInProgress) {
    return "Wait for this starting scan to finish saving.";
  }
  if (gate.canSaveStartingScan && gate.safeModeEnabled) {
    return std::string(growthGateText(gate));
  }
  if (gate.canSaveStartingScan) {
    return replacing ? "Replace the starting scan with this completed scan. Future comparisons will start here."
                     : "Save this completed scan as the starting scan, then choose File → Re-scan Now to compare "
                       "changes.";
  }
  return std::string(growthUnfinishedText(gate));
}

// Saving is governed by readOnlyForSaving, while the texts above follow safeModeEnabled: whoever
// fills the gate sets both.
bool GrowthViewState::buttonDisabled(const Gate& gate) {
  return !gate.canSaveStartingScan || gate.readOnlyForSaving || gate.writeInProgress;
}

std::string GrowthViewState::buttonLabel(const Gate& gate) {
  return gate.writeInProgress ? "Saving…" : "Use This Scan";
}

GrowthViewState::FailureText GrowthViewState::failureText(Failure failure) {
  switch (failure) {
    case Failure::save:
      return {"Starting scan wasn’t saved",
              "Quorrel couldn’t save this starting scan. Your current scan data is unchanged."};
    case Failure::storageLimit:
      return {"Starting scan is larger than the storage limit",
              "Increase Maximum storage in Settings → Growth, then try again. No starting scan was written and your "
              "scan data is unchanged."};
    case Failure::headerLoad:
      return {"Starting scan history unavailable", "Quorrel couldn’t read the saved starting scan information."};
    case Failure::comparisonLoad:
      return {"Growth comparison unavailable", "Quorrel couldn’t read the saved starting scan for comparison."};
    case Failure::retentionCleanup:
      return {"Starting scan history cleanup failed",
              "The new starting scan was saved, but Quorrel couldn’t remove older starting scan history."};
  }
  // Reached just for a value outside the enumerators; without a default case, compilers can warn
  // when a new failure lacks its text.
  return {};
}

GrowthViewState::MainContent GrowthViewState::mainContent(bool hasStartingScan, bool hasComparison,
                                                          std::optional<Failure> failure) {
  // Without a starting scan the choice comes first, whatever else is passed. After that an
  // existing comparison outranks a failure, and of the failures just comparisonLoad replaces the
  // waiting state: a failed save still shows comparing.
  if (!hasStartingScan) {
    return MainContent::chooseStartingScan;
  }
  if (hasComparison) {
    return MainContent::results;
  }
  return failure == Failure::comparisonLoad ? MainContent::comparisonUnavailable : MainContent::comparing;
}

std::vector<GrowthEntry> GrowthViewState::filteredEntries(const std::vector<GrowthEntry>& entries,
                                                          const InvestigationPresentationState& search) {
  if (!search.isActive || search.mode == InvestigationFilterMode::highlightOnly) {
    return entries;
  }
  // One comparison serves both remaining modes: a matched path is kept when include is true and
  // dropped when it is false, and an unmatched path the other way round. matchedPaths must be set
  // whenever such a filter is active.
  const bool include = search.mode == InvestigationFilterMode::includeMatches;
  std::vector<GrowthEntry> kept;
  std::ranges::copy_if(entries, std::back_inserter(kept),
                       [&](const GrowthEntry& entry) { return search.matchedPaths->contains(entry.path) == include; });
  return kept;
}

double GrowthViewState::rowOpacity(const GrowthEntry& entry, const InvestigationPresentationState& search) {
  // matchedPaths is read last, after the tests that make it relevant, so an inactive search need
  // not have one.
  const bool dimmed = search.isActive && search.mode == InvestigationFilterMode::highlightOnly &&
                      !search.matchedPaths->contains(entry.path);
  return dimmed ? 0.28 : 1;
}

std::uint64_t GrowthViewState::maximumMagnitude(const std::vector<GrowthEntry>& entries) {
  std::uint64_t largest = 0;
  for (const GrowthEntry& entry : entries) {
    largest = std::max(largest, growthMagnitude(entry.delta));
  }
  // An empty list gives 1, but a list of zero deltas gives 0, which barFraction has to handle.
  return entries.empty() ? 1 : largest;
}

double GrowthViewState::barFraction(std::int64_t delta, std::uint64_t maximumMagnitude) {
  // Prevents a division by zero when no entry changed in size.
  if (maximumMagnitude < 1) {
    return 0;
  }
  // Growth and shrinkage give bars of equal length: -25 of 100 is 0.25. A delta beyond the given
  // maximum is capped at 1.
  return std::min(1.0, static_cast<double>(growthMagnitude(delta)) / static_cast<double>(maximumMagnitude));
}

std::string GrowthViewState::signedByteDelta(std::int64_t delta) { return formatSignedFileByteCount(delta); }

std::string GrowthViewState::rowTooltip(const GrowthEntry& entry, std::string_view parentPath) {
  std::string text = displayedName(entry.name) + "\n" + relativeDisplayPath(entry.path, parentPath) + "\n";
  // A removed entry has no current size to show, so a sentence takes the place of the figure.
  text += entry.status == GrowthNode::Status::removed ? "Current size on disk: not present in the current scan"
                                                      : "Current size on disk: " + formatFileByteCount(entry.currentSize);
  return text + "\nChange since starting scan: " + signedByteDelta(entry.delta);
}

std::optional<std::string> GrowthViewState::badge(const GrowthEntry& entry) {
  switch (entry.status) {
    case GrowthNode::Status::added: return "new";
    case GrowthNode::Status::removed: return "deleted";
    default: return std::nullopt;
  }
}

bool GrowthViewState::showsSelectionNote(const std::optional<std::string>& selectedPath,
                                         const std::vector<GrowthEntry>& growers,
                                         const std::vector<GrowthEntry>& shrinkers) {
  // True when something is selected but neither list has a row for it; without a selection there
  // is nothing to note.
  return selectedPath && !growthEntryAt(selectedPath, growers) && !growthEntryAt(selectedPath, shrinkers);
}

std::string GrowthViewState::noEntriesText(bool searchActive) {
  return searchActive ? "No changes since the starting scan match this filter."
                      : "No allocated size changes since the starting scan.";
}

GrowthViewState::SelectionReport GrowthViewState::listSelectionChanged(Column, const std::optional<std::string>& path,
                                                                       const std::vector<GrowthEntry>& entries) {
  if (path) {
    // A list repeating the current selection changes nothing and returns the default report.
    if (path == selected_) {
      return {};
    }
  } else if (!growthEntryAt(selected_, entries)) {
    return {};  // the other column's row, or nothing: not this list's to clear
  }
  // Stored even for a removed entry, so its row stays selected; the report then says true but
  // carries no path.
  selected_ = path;
  const GrowthEntry* entry = actionable(path, entries);
  return {true, entry ? std::optional(entry->path) : std::nullopt};
}

GrowthViewState::OpenOutcome GrowthViewState::returnKey(const std::vector<GrowthEntry>& entries) const {
  const GrowthEntry* entry = growthEntryAt(selected_, entries);
  if (!entry) {
    return {};
  }
  // A removed entry still yields true, with no path, which sets it apart from the default outcome
  // for no selected row in these entries.
  return {true, entry->status == GrowthNode::Status::removed ? std::nullopt : std::optional(entry->path)};
}

// Null for a removed entry as well as for a missing one, since its path is not in the current
// scan.
const GrowthEntry* GrowthViewState::actionable(const std::optional<std::string>& path,
                                               const std::vector<GrowthEntry>& entries) {
  const GrowthEntry* entry = growthEntryAt(path, entries);
  return entry && entry->status != GrowthNode::Status::removed ? entry : nullptr;
}

}  // namespace quorrel
