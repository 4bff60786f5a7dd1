/*
 * Works out a viewer's toolbar as plain data. inputsOf copies the model's current values into
 * Inputs, and content turns those into controls, partly through the helpers above it, without
 * looking at the model again. inputsOf does not fill offersDuplicates, offersStorage,
 * offersAgeSize or resultTruncated, so a caller has to set them between the two calls if their
 * defaults do not fit. firstFitting is separate and picks a toolbar variant by width.
 */
#include "Quorrel/viewer/content/ViewerToolbar.h"

#include <utility>

#include "Quorrel/viewer/layoutjobs/VisualizationRedrawTiming.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {
namespace {

using ToolbarAction = ViewerToolbarControl::Action;

// Fills in the action and the texts only. Flags such as enabled, destructive, tinted and on keep
// their defaults until the caller changes them.
ViewerToolbarControl toolbarControl(ToolbarAction action, std::string identifier, std::string title, std::string symbol,
                                    std::string help, std::string label) {
  ViewerToolbarControl control;
  control.action = action;
  control.identifier = std::move(identifier);
  control.title = std::move(title);
  control.symbol = std::move(symbol);
  control.help = std::move(help);
  control.accessibilityLabel = std::move(label);
  return control;
}

// An empty result means the toolbar has no scan button at all, rather than a disabled one.
std::optional<ViewerToolbarControl> toolbarScanControl(const ViewerToolbar::Inputs& in) {
  switch (in.scanState) {
    case ViewerScanState::scanning: {
      // A recovery in this state gets no abort button; only a scan outside recovery can be stopped
      // from here.
      if (in.isRecovering) {
        return std::nullopt;
      }
      ViewerToolbarControl abort =
          toolbarControl(ToolbarAction::abortScan, "viewer.abort-scan", "Abort Scan", "stop.circle",
                         "Abort Scan \u2014 stop scanning and keep the partial results shown", "Abort scan");
      abort.destructive = true;
      return abort;
    }
    case ViewerScanState::aborted:
      return toolbarControl(ToolbarAction::restartScan, "viewer.restart-scan", "Restart Scan", "arrow.clockwise",
                            "Restart Scan \u2014 scan this location again from the beginning", "Restart scan");
    case ViewerScanState::complete:
      // A completed scan gets a button only if it is snapshot-tier and was not opened from a saved
      // scan. It triggers the same restartScan action as after an abort, under its own identifier
      // and wording.
      if (in.isSnapshotTier && !in.isImportedSavedScan) {
        return toolbarControl(
            ToolbarAction::restartScan, "viewer.refresh-snapshot", "Refresh Snapshot", "arrow.clockwise",
            "Refresh Snapshot \u2014 scan again to include newer filesystem changes", "Refresh snapshot scan");
      }
      return std::nullopt;
  }
  // Reached only if the state matches no case above; it gives the function a result on that path
  // too.
  return std::nullopt;
}

ViewerToolbarControl toolbarDuplicates(const ViewerToolbar::Inputs& in) {
  ViewerToolbarControl duplicates = toolbarControl(ToolbarAction::duplicates, "viewer.toolbar.duplicates", "Duplicates",
                                                   "doc.on.doc", "", "Show verified duplicate analysis");
  // Starts disabled, and only the last branch enables it. The order of the checks picks the
  // explanation: when a recovery runs while the state is scanning, the user is told to wait for
  // the rescan, not to finish a scan first.
  duplicates.enabled = false;
  if (!in.offersDuplicates) {
    duplicates.help = "Verified Duplicates \u2014 open a new scan of this location to check file contents";
  } else if (in.isRecovering) {
    duplicates.help = "Verified Duplicates \u2014 wait for the current rescan to finish, then try again";
  } else if (in.scanState != ViewerScanState::complete) {
    duplicates.help = "Verified Duplicates \u2014 finish a scan first; if stopped, choose Re-scan Now";
  } else {
    duplicates.enabled = true;
    duplicates.help = "Verified Duplicates \u2014 find files with exactly matching content";
  }
  return duplicates;
}

ViewerToolbarControl toolbarSearchFilter(const ViewerToolbar::Inputs& in) {
  if (!in.isQueryActive) {
    return toolbarControl(ToolbarAction::searchFilter, "viewer.toolbar.search-filter", "Search & Filter",
                          "line.3.horizontal.decrease.circle", "Search and filter this scan", "Search & Filter");
  }
  // Only a value equal to false counts as complete. Anything else adds the warning about missing
  // matches, so the toolbar does not promise full highlights without being told so.
  const bool complete = in.resultTruncated == false;
  ViewerToolbarControl edit = toolbarControl(
      ToolbarAction::searchFilter, "viewer.toolbar.search-filter", "Edit Filter",
      "line.3.horizontal.decrease.circle.fill",
      complete ? "Edit the active search and filter"
               : "Edit the active search and filter. Some matches are missing from highlights; refine the filter for "
                 "complete results.",
      "Edit Filter");
  edit.tinted = true;
  return edit;
}

// Takes the control by value, so a freshly built one can be passed straight through and returned
// with its switch position set.
ViewerToolbarControl toolbarToggle(ViewerToolbarControl control, bool on) {
  control.on = on;
  return control;
}

}  // namespace

ViewerToolbar::Inputs ViewerToolbar::inputsOf(const ViewerViewModel& model, const VisualizationRedrawTiming* redraws,
                                              bool legendVisible) {
  Inputs in;
  in.scanState = *model.scanState;
  // Targeted and full recoveries are not told apart here; either one counts.
  in.isRecovering = model.recoveryActivity->has_value();
  in.isSnapshotTier = *model.isSnapshotTier;
  in.isImportedSavedScan = model.isImportedSavedScan();
  in.hasSelection = model.navigation().selectedNodePath->has_value();
  in.isQueryActive = model.investigation().isInvestigationQueryActive();
  in.activeVisualization = *model.navigation().activeVisualization;
  in.showFileKindStats = *model.viewOptions().showFileKindStats;
  in.legendVisible = legendVisible;
  in.showFreeSpace = *model.capacity().showFreeSpace;
  in.freeSpaceSupported = *model.capacity().freeSpaceSupported;
  in.showOtherUsedSpace = *model.capacity().showOtherUsedSpace;
  in.volumeTotalCapacityBytes = *model.capacity().volumeTotalCapacityBytes;
  // An unknown scope later disables the Other Used Space button, even when the capacity is known.
  in.storageScopeKnown = model.capacity().scanScope() != StorageAccountingScanScope::unknown;
  // The timing object may be null. The kind is copied only while a user action's redraw has a
  // start time, so a kind left over from an earlier redraw does not light the indicator.
  if (redraws != nullptr && redraws->userActionRedrawStartedAt->has_value()) {
    in.userActionRedrawKind = *redraws->userActionRedrawKind;
  }
  return in;
}

ViewerToolbar::Content ViewerToolbar::content(const Inputs& in) {
  Content content;
  content.scanControl = toolbarScanControl(in);

  content.inspector =
      toolbarControl(ToolbarAction::inspector, "viewer.toolbar.inspector", "Inspector", "info.circle",
                     in.hasSelection ? "Item Inspector \u2014 show details and actions for the selected item"
                                     : "Item Inspector \u2014 select a file or folder first",
                     "Show item inspector");
  // The button stays visible without a selection; its help then tells the user to select something
  // first.
  content.inspector.enabled = in.hasSelection;

  ViewerToolbarControl storage =
      toolbarControl(ToolbarAction::storage, "viewer.toolbar.storage-accounting", "Storage", "chart.bar.xaxis",
                     "Storage Accounting \u2014 show scanned, free, purgeable, and other used space",
                     "Show storage accounting breakdown");
  // Storage and Age & Size stay in the toolbar when they are not offered, only disabled, so the
  // group keeps its three entries.
  storage.enabled = in.offersStorage;
  ViewerToolbarControl ageSize = toolbarControl(
      ToolbarAction::ageSize, "viewer.toolbar.age-size", "Age & Size", "chart.dots.scatter",
      "Age & Size \u2014 see how much space files use and when they were last changed", "Show age and size analysis");
  ageSize.enabled = in.offersAgeSize;
  content.analysis = {std::move(storage), std::move(ageSize), toolbarDuplicates(in)};

  content.searchFilter = toolbarSearchFilter(in);
  // Unlike the buttons that get disabled, this one is filled in only while there is a query to
  // clear.
  if (in.isQueryActive) {
    content.clearFilter =
        toolbarControl(ToolbarAction::clearFilter, "viewer.toolbar.clear-filter", "Clear Filter",
                       "line.3.horizontal.decrease.circle.badge.xmark",
                       "Clear Filter \u2014 remove the active search and filter", "Clear active search and filter");
  }

  content.fileKinds =
      toolbarToggle(toolbarControl(ToolbarAction::fileKinds, "viewer.toolbar.file-kinds", "File Kinds",
                                   "chart.bar.fill", "File Kinds \u2014 show or hide the file-kind statistics panel",
                                   "Toggle file-kind statistics panel"),
                    in.showFileKindStats);
  const VisualizationKind kind = in.activeVisualization;
  // Other kinds leave the legend control unset. The switch position and the help wording both come
  // from legendVisible, so they agree.
  if (kind == VisualizationKind::treemap || kind == VisualizationKind::sunburst) {
    content.colorLegend = toolbarToggle(
        toolbarControl(ToolbarAction::colorLegend, "viewer.toolbar.color-legend", "Color Legend", "paintpalette",
                       in.legendVisible ? "Color Legend \u2014 hide the visualization legend (Ctrl+Shift+L)"
                                        : "Color Legend \u2014 show the visualization legend (Ctrl+Shift+L)",
                       "Toggle visualization color legend"),
        in.legendVisible);
  }
  // Both capacity switches belong to the treemap; for other kinds neither is filled in.
  if (kind == VisualizationKind::treemap) {
    // Used for the accessibility label, which offers hiding only when free space is both supported
    // and switched on. The help checks support first, so a disabled button explains the lack of a
    // reading instead of describing a switch that cannot be used.
    const bool shown = in.freeSpaceSupported && in.showFreeSpace;
    ViewerToolbarControl freeSpace = toolbarToggle(
        toolbarControl(ToolbarAction::freeSpace, "viewer.toolbar.free-space",
                       in.showFreeSpace ? "Hide Free Space" : "Show Free Space", in.showFreeSpace ? "eye.slash" : "eye",
                       !in.freeSpaceSupported
                           ? "Show Free Space \u2014 no positive free-space reading; try Re-scan Now or another volume"
                       : in.showFreeSpace ? "Hide Free Space \u2014 remove available capacity from the treemap"
                                          : "Show Free Space \u2014 add available capacity to the treemap",
                       shown ? "Hide Free Space" : "Show Free Space"),
        in.showFreeSpace);
    freeSpace.enabled = in.freeSpaceSupported;
    content.freeSpace = std::move(freeSpace);

    // A missing capacity is treated like 0, so both fail the test. A capacity of 500 bytes passes,
    // but the button is still disabled if the scan's scope is unknown.
    const bool available = in.volumeTotalCapacityBytes.value_or(0) >= 1 && in.storageScopeKnown;
    ViewerToolbarControl otherUsed = toolbarToggle(
        toolbarControl(
            ToolbarAction::otherUsedSpace, "viewer.toolbar.other-used-space", "Other Used Space", "circle.dotted",
            available ? "Other Used Space \u2014 show used capacity outside scanned files; this is an estimate"
                      : "Other Used Space \u2014 capacity or scope unavailable; try Re-scan Now or another "
                        "volume",
            "Toggle estimated other used space in the treemap"),
        in.showOtherUsedSpace);
    // Availability affects the help and whether the button can be used; the switch position keeps
    // showing the user's setting.
    otherUsed.enabled = available;
    content.otherUsedSpace = std::move(otherUsed);
  }
  // The redraw must be of the kind on screen: a sunburst redraw still running after a switch to
  // the treemap shows no indicator.
  content.showsUpdateIndicator = in.userActionRedrawKind == kind;
  return content;
}

// Expects the widths in the order of variants. The loop never tests the last variant, which is the
// fallback whatever its width. With four variants and widths 900, 700, 500 and 300, 750 available
// gives index 1, exactly 700 also gives 1, and 100 gives 3. An empty list of widths gives the last
// variant as well.
std::size_t ViewerToolbar::firstFitting(std::span<const int> naturalWidths, int available) {
  for (std::size_t index = 0; index < naturalWidths.size() && index + 1 < variants.size(); ++index) {
    if (naturalWidths[index] <= available) {
      return index;
    }
  }
  // Relies on variants having at least one entry, since the unsigned subtraction would wrap around
  // at zero.
  return variants.size() - 1;
}

}  // namespace quorrel
