#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/viewer/model/ViewerScanState.h"

namespace quorrel {

class ViewerViewModel;
class VisualizationRedrawTiming;

// One button or toggle of the viewer toolbar, as drawn.
struct ViewerToolbarControl {
  enum class Action {
    abortScan,
    restartScan,
    inspector,
    storage,
    ageSize,
    duplicates,
    searchFilter,
    clearFilter,
    fileKinds,
    colorLegend,
    freeSpace,
    otherUsedSpace,
  };

  Action action = Action::inspector;
  std::string identifier;  // the accessibility identifier
  std::string title;
  std::string symbol;
  std::string help;  // hover help, also the accessibility hint
  std::string accessibilityLabel;
  bool enabled = true;
  std::optional<bool> on;  // toggles only
  bool destructive = false;
  bool tinted = false;  // the search button while a query is active

  friend bool operator==(const ViewerToolbarControl&, const ViewerToolbarControl&) = default;
};

// The viewer toolbar's controls, left to right, worked out from the viewer's state; and the
// eight width variants it is offered in. Qt-free.
class ViewerToolbar {
 public:
  struct Inputs {
    ViewerScanState scanState = ViewerScanState::scanning;
    bool isRecovering = false;
    bool isSnapshotTier = false;
    bool isImportedSavedScan = false;
    bool hasSelection = false;
    bool isQueryActive = false;
    std::optional<bool> resultTruncated;  // absent: no result yet
    VisualizationKind activeVisualization = VisualizationKind::treemap;
    bool showFileKindStats = false;
    bool legendVisible = false;
    bool showFreeSpace = false;
    bool freeSpaceSupported = false;
    bool showOtherUsedSpace = false;
    std::optional<std::int64_t> volumeTotalCapacityBytes;
    bool storageScopeKnown = false;
    std::optional<VisualizationKind> userActionRedrawKind;  // absent: no redraw the user waits for
    // Which of the window's openers are there.
    bool offersInspector = false;
    bool offersStorage = false;
    bool offersAgeSize = false;
    bool offersDuplicates = false;

    friend bool operator==(const Inputs&, const Inputs&) = default;
  };

  struct Content {
    std::optional<ViewerToolbarControl> scanControl;
    ViewerToolbarControl inspector;
    std::array<ViewerToolbarControl, 3> analysis;  // storage, age and size, duplicates
    ViewerToolbarControl searchFilter;
    std::optional<ViewerToolbarControl> clearFilter;
    ViewerToolbarControl fileKinds;
    std::optional<ViewerToolbarControl> colorLegend;
    std::optional<ViewerToolbarControl> freeSpace;
    std::optional<ViewerToolbarControl> otherUsedSpace;
    bool showsUpdateIndicator = false;

    friend bool operator==(const Content&, const Content&) = default;
  };

  struct Variant {
    bool compact = false;
    bool scanControlIconOnly = false;
    bool showsButtonTitles = true;
    bool scrolls = false;  // the last resort: a row that scrolls sideways
  };
  static constexpr std::array<Variant, 8> variants{{
      {false, false, true, false},
      {false, true, true, false},
      {false, false, false, false},
      {false, true, false, false},
      {true, false, true, false},
      {true, true, true, false},
      {true, true, false, false},
      {true, true, false, true},
  }};

  static constexpr std::string_view updateIndicatorText = "Updating view\u2026";
  static constexpr std::string_view updateIndicatorHelp = "Quorrel is redrawing the current visualization.";

  // The viewer's state; the openers' flags are left off for the window to set.
  static Inputs inputsOf(const ViewerViewModel& model, const VisualizationRedrawTiming* redraws, bool legendVisible);
  static Content content(const Inputs& inputs);
  // The first variant whose row is no wider than `available`; the scrolling one when none is.
  // `naturalWidths` are the widths of the first seven variants' rows.
  static std::size_t firstFitting(std::span<const int> naturalWidths, int available);
};

}  // namespace quorrel
