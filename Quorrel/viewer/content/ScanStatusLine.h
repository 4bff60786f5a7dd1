#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Quorrel/coverageviews/ScanCoveragePresentation.h"
#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/viewer/content/RedrawDurationText.h"
#include "Quorrel/viewer/model/ViewerRecoveryActivity.h"
#include "Quorrel/viewer/model/ViewerScanState.h"
#include "core/coverage/records/ScanProgress.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

class UserDefaults;
class ViewerViewModel;
class VisualizationRedrawTiming;

// A text of the status line with its hover help (empty: none).
struct ScanStatusText {
  std::string text;
  std::string help;

  friend bool operator==(const ScanStatusText&, const ScanStatusText&) = default;
};

// The single row of status at the bottom of a viewer window, worked out from the window's state:
// where the scan stands, the Coverage button, the developer diagnostics slots and Files Changed.
// Qt-free; the view draws its content and rebuilds it whenever the model or a setting changes.
class ScanStatusLine {
 public:
  // Integers with the locale's grouping ("12,345" in English).
  using GroupedCount = std::function<std::string(std::int64_t)>;

  struct Inputs {
    std::optional<ViewerRecoveryActivity> recoveryActivity;
    std::optional<std::string> recoveryTriggerSummary;
    std::optional<ScanProgress> recoveryProgress;
    ViewerScanState scanState = ViewerScanState::scanning;
    std::optional<ScanProgress> scanProgress;
    std::optional<std::string> scanFailureReason;
    std::int64_t snapshotFileCount = 0;
    std::int64_t snapshotTotalBytes = 0;
    std::int64_t unreadableCount = 0;
    std::optional<ScanCoverageSeverity> coverageSeverity;  // none: no coverage snapshot yet
    std::optional<Clock::TimePoint> redrawStartedAt;
    std::optional<VisualizationKind> redrawKind;
    std::optional<double> lastRedrawDuration;
    std::optional<VisualizationKind> lastRedrawKind;
    bool isSnapshotTier = false;
    bool hasEverEnabledWatch = false;
    std::int64_t changeCount = 0;
    bool diagnosticsEnabled = false;
    bool showRedrawTiming = false;
    bool hasCoordinator = false;
  };

  // What leads the scan-state slot.
  enum class Mark { spinner, stopSymbol, none };
  enum class Tint { none, orange, red };

  struct StateSlot {
    Mark mark = Mark::none;
    ScanStatusText primary;
    bool truncatesInMiddle = false;
    std::optional<ScanStatusText> unreadable;  // "N items unreadable" after a finished scan

    friend bool operator==(const StateSlot&, const StateSlot&) = default;
  };

  struct CoverageButton {
    std::string symbol;
    Tint tint = Tint::none;

    friend bool operator==(const CoverageButton&, const CoverageButton&) = default;
  };

  struct RedrawIndicator {
    bool inProgress = false;  // the text then ticks every 0.2 seconds
    ScanStatusText text;

    friend bool operator==(const RedrawIndicator&, const RedrawIndicator&) = default;
  };

  struct FilesChanged {
    std::string text;
    std::string help;  // also the accessibility hint
    std::string accessibilityLabel;
    bool pressable = true;  // false: a tertiary label

    friend bool operator==(const FilesChanged&, const FilesChanged&) = default;
  };

  struct Content {
    StateSlot state;
    std::optional<CoverageButton> coverage;
    std::optional<RedrawIndicator> redraw;
    bool showsWatchTimingSlot = false;
    bool showsMemorySlot = false;    // its divider
    bool showsMemoryButton = false;  // beside the divider, with a coordinator only
    std::optional<FilesChanged> filesChanged;

    friend bool operator==(const Content&, const Content&) = default;
  };

  static constexpr std::string_view coverageHelp =
      "Scan Coverage \u2014 review skipped or unreadable locations and ways to improve coverage";
  static constexpr std::string_view coverageAccessibilityLabel = "Show scan coverage details";
  static constexpr Clock::Duration redrawTick = std::chrono::milliseconds(200);

  static Inputs inputsOf(const ViewerViewModel& model, const VisualizationRedrawTiming* redraws,
                         const UserDefaults& settings, bool hasCoordinator);
  // `now` dates a redraw in progress.
  static Content content(const Inputs& inputs, Clock::TimePoint now, const GroupedCount& groupedCount);
};

}  // namespace quorrel
