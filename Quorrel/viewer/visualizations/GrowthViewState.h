#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "core/documents/growth/GrowthEntry.h"

namespace quorrel {

// What the Growth view shows around the comparison the model publishes: the starting-scan
// button's gate and texts, the failure banner, which panel fills the view, the rows the search
// leaves, the signed sizes and the selection shared by the two columns. Qt-free; main queue only.
class GrowthViewState {
 public:
  using Failure = ViewerGrowthBaseline::BaselineFailure;
  enum class Column { growers, shrinkers };
  enum class MainContent { chooseStartingScan, comparisonUnavailable, comparing, results };

  // The facts the starting-scan button reads.
  struct Gate {
    bool canSaveStartingScan = false;
    bool readOnlyForSaving = false;  // the window's override, else the Read-Only Mode test
    bool safeModeEnabled = false;    // the stored setting, which the texts follow
    bool recoverySession = false;
    ViewerScanState scanState = ViewerScanState::scanning;
    bool writeInProgress = false;
  };
  struct FailureText {
    std::string title;
    std::string explanation;
  };
  // What a change of a column's selection asks of the viewer.
  struct SelectionReport {
    bool reports = false;                // call the viewer's selection handler
    std::optional<std::string> path;     // with this (none: no usable item)
  };

  static constexpr std::string_view recoveryText =
      "Recovery Mode prevents saving a starting scan. Quit and reopen Quorrel without holding Ctrl to use your "
      "normal settings.";
  static constexpr std::string_view readOnlyText =
      "Read-Only Mode prevents saving a starting scan. Review Settings → Safety to enable saving.";
  static constexpr std::string_view waitText = "Wait for this scan to finish before using it as the starting scan.";
  static constexpr std::string_view rescanText =
      "Scan this location again and let it finish before using it as the starting scan.";
  static constexpr std::string_view selectionNoteText = "The selected item is not part of the current Growth results.";
  static constexpr std::string_view allocatedHelpText =
      "Files may share blocks (reflinks). Allocated-size changes do not measure space you can free.";

  static std::optional<std::string> gateCaption(const Gate& gate);
  static std::string buttonHelp(const Gate& gate, bool replacing);
  static bool buttonDisabled(const Gate& gate);
  static std::string buttonLabel(const Gate& gate);
  static FailureText failureText(Failure failure);
  static MainContent mainContent(bool hasStartingScan, bool hasComparison, std::optional<Failure> failure);

  static std::vector<GrowthEntry> filteredEntries(const std::vector<GrowthEntry>& entries,
                                                  const InvestigationPresentationState& search);
  static double rowOpacity(const GrowthEntry& entry, const InvestigationPresentationState& search);
  // The largest |delta| of a column, 1 for an empty one; unsigned, since |INT64_MIN| fits no int64.
  static std::uint64_t maximumMagnitude(const std::vector<GrowthEntry>& entries);
  static double barFraction(std::int64_t delta, std::uint64_t maximumMagnitude);
  // "+1.2 MB", "−3 KB" (U+2212), "Zero KB" without a sign.
  static std::string signedByteDelta(std::int64_t delta);
  static std::string rowTooltip(const GrowthEntry& entry, std::string_view parentPath);
  static std::optional<std::string> badge(const GrowthEntry& entry);
  static bool showsSelectionNote(const std::optional<std::string>& selectedPath, const std::vector<GrowthEntry>& growers,
                                 const std::vector<GrowthEntry>& shrinkers);
  static std::string noEntriesText(bool searchActive);

  explicit GrowthViewState(std::optional<std::string> selectedPath) : selected_(std::move(selectedPath)) {}

  const std::optional<std::string>& selectedPath() const { return selected_; }
  // The viewer's selection changed.
  void viewerSelectionChanged(std::optional<std::string> path) { selected_ = std::move(path); }
  // A column's list selected `path`, or cleared its selection (none). One column clearing its
  // own highlight never clears the other's row.
  SelectionReport listSelectionChanged(Column column, const std::optional<std::string>& path,
                                       const std::vector<GrowthEntry>& entries);
  // The path Return or a double-click opens in `column`; none passes the key on (Return) or
  // does nothing. A deleted item opens nothing, though Return on it is still taken.
  struct OpenOutcome {
    bool handled = false;
    std::optional<std::string> path;
  };
  OpenOutcome returnKey(const std::vector<GrowthEntry>& entries) const;
  // The entry a menu or a double-click acts on: selected in this column and not deleted.
  static const GrowthEntry* actionable(const std::optional<std::string>& path, const std::vector<GrowthEntry>& entries);

 private:
  std::optional<std::string> selected_;
};

}  // namespace quorrel
