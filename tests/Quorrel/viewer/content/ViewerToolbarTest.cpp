/*
 * Turns toolbar inputs into content and compares it as one line of text, so a missing, extra,
 * disabled or renamed control shows up as a string difference. Cases start from shared inputs and
 * change just the fields they are about, so their expectations also depend on the defaults of
 * ViewerToolbar::Inputs. Further tests read single help texts, and choose a layout variant from a
 * list of widths.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Quorrel/viewer/content/ViewerToolbar.h"

namespace quorrel {
namespace {

// The toolbar in one line: each control's title, "(off)" when disabled, "[on]" when a toggle is
// on; "~" for the update indicator.
std::string describeToolbar(const ViewerToolbar::Content& content) {
  // Holds pointers into the content, which outlives them as the caller's argument. The printed
  // order is the order of the pushes below, so moving a push changes the expected lines of the
  // tests.
  std::vector<const ViewerToolbarControl*> controls;
  if (content.scanControl) {
    controls.push_back(&*content.scanControl);
  }
  controls.push_back(&content.inspector);
  for (const ViewerToolbarControl& each : content.analysis) {
    controls.push_back(&each);
  }
  controls.push_back(&content.searchFilter);
  // Iterates over the addresses of optionals. The first star reaches the optional and the second
  // the control in it, so an empty one must be skipped before that.
  for (const auto* optional : {&content.clearFilter}) {
    if (*optional) {
      controls.push_back(&**optional);
    }
  }
  controls.push_back(&content.fileKinds);
  for (const auto* optional : {&content.colorLegend, &content.freeSpace, &content.otherUsedSpace}) {
    if (*optional) {
      controls.push_back(&**optional);
    }
  }
  std::string text;
  for (const ViewerToolbarControl* control : controls) {
    // A control that is not on prints no mark, so a toggle that is off looks the same as a plain
    // button.
    text += (text.empty() ? "" : "|") + control->title + (control->enabled ? "" : "(off)") +
            (control->on == true ? "[on]" : "");
  }
  return text + (content.showsUpdateIndicator ? "|~" : "");
}

// The change runs last, so a case can also take back the handlers offered here, as the saved scan
// case does.
ViewerToolbar::Inputs toolbarInputs(const std::function<void(ViewerToolbar::Inputs&)>& change) {
  ViewerToolbar::Inputs inputs;
  inputs.offersInspector = inputs.offersStorage = inputs.offersAgeSize = inputs.offersDuplicates = true;
  change(inputs);
  return inputs;
}

TEST(ViewerToolbar, ControlsFollowTheScanTheSelectionTheQueryAndTheKind) {
  // The right-hand part when there is no query and the kind is left at its default. Both space
  // controls are present but off, because neither capacity nor scope is known.
  const std::string right = "Search & Filter|File Kinds|Color Legend|Show Free Space(off)|Other Used Space(off)";
  struct Case {
    std::string name;
    std::function<void(ViewerToolbar::Inputs&)> change;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"scanning", [](auto&) {}, "Abort Scan|Inspector(off)|Storage|Age & Size|Duplicates(off)|" + right},
      {"recovery while scanning", [](auto& in) { in.isRecovering = true; },
       "Inspector(off)|Storage|Age & Size|Duplicates(off)|" + right},
      {"aborted", [](auto& in) { in.scanState = ViewerScanState::aborted; },
       "Restart Scan|Inspector(off)|Storage|Age & Size|Duplicates(off)|" + right},
      {"complete snapshot tier, selected",
       [](auto& in) {
         // Completion and a selection act on different controls: compared with the scanning case,
         // Duplicates and Inspector both lose their "(off)".
         in.scanState = ViewerScanState::complete;
         in.isSnapshotTier = in.hasSelection = true;
       },
       "Refresh Snapshot|Inspector|Storage|Age & Size|Duplicates|" + right},
      {"saved scan of a snapshot: no handlers but search",
       [](auto& in) {
         // An imported scan has no scan control, although the snapshot tier alone would give
         // "Refresh Snapshot".
         in.scanState = ViewerScanState::complete;
         in.isSnapshotTier = in.isImportedSavedScan = true;
         in.offersInspector = in.offersStorage = in.offersAgeSize = in.offersDuplicates = false;
       },
       "Inspector(off)|Storage(off)|Age & Size(off)|Duplicates(off)|" + right},
      {"query, sunburst, legend on, redraw of another kind",
       [](auto& in) {
         // A query renames the search control and adds "Clear Filter", and the sunburst has no
         // space controls. The redraw is of the treemap while the sunburst is active, so no "~" is
         // expected.
         in.isQueryActive = true;
         in.activeVisualization = VisualizationKind::sunburst;
         in.legendVisible = true;
         in.userActionRedrawKind = VisualizationKind::treemap;
       },
       "Abort Scan|Inspector(off)|Storage|Age & Size|Duplicates(off)|Edit Filter|Clear Filter|File Kinds|"
       "Color Legend[on]"},
      {"columns, redraw of it, free space and capacity known",
       [](auto& in) {
         // Here the redraw is of the active kind, so the line ends in "~". Columns show neither
         // the legend nor the space controls.
         in.activeVisualization = VisualizationKind::columns;
         in.userActionRedrawKind = VisualizationKind::columns;
         in.showFileKindStats = true;
       },
       "Abort Scan|Inspector(off)|Storage|Age & Size|Duplicates(off)|Search & Filter|File Kinds[on]|~"},
      {"treemap with capacity",
       [](auto& in) {
         // A capacity of 1 is enough to count as known. With the scope known too, "Other Used
         // Space" becomes enabled, and free space being shown turns its title into "Hide Free
         // Space".
         in.freeSpaceSupported = in.showFreeSpace = in.showOtherUsedSpace = in.storageScopeKnown = true;
         in.volumeTotalCapacityBytes = 1;
       },
       "Abort Scan|Inspector(off)|Storage|Age & Size|Duplicates(off)|Search & Filter|File Kinds|Color Legend|"
       "Hide Free Space[on]|Other Used Space[on]"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(describeToolbar(ViewerToolbar::content(toolbarInputs(each.change))), each.expected) << each.name;
  }
}

TEST(ViewerToolbar, HelpTextsSayWhyAControlIsOff) {
  struct Case {
    std::function<void(ViewerToolbar::Inputs&)> change;
    std::function<std::string(const ViewerToolbar::Content&)> pick;
    std::string expected;
  };
  // Index 2 relies on the order Storage, Age & Size, Duplicates in the analysis group.
  const auto duplicates = [](const ViewerToolbar::Content& c) { return c.analysis[2].help; };
  const auto search = [](const ViewerToolbar::Content& c) { return c.searchFilter.help; };
  // Reads the optional without a check, so it suits just those cases whose kind has this control,
  // as the default kind does.
  const auto otherUsed = [](const ViewerToolbar::Content& c) { return c.otherUsedSpace->help; };
  // The inputs start as a running scan, so the recovery case also shows that its text wins over
  // "finish a scan first".
  const std::vector<Case> cases{
      {[](auto& in) { in.offersDuplicates = false; }, duplicates,
       "Verified Duplicates \u2014 open a new scan of this location to check file contents"},
      {[](auto& in) { in.isRecovering = true; }, duplicates,
       "Verified Duplicates \u2014 wait for the current rescan to finish, then try again"},
      {[](auto&) {}, duplicates, "Verified Duplicates \u2014 finish a scan first; if stopped, choose Re-scan Now"},
      {[](auto& in) { in.isQueryActive = true; }, search,
       "Edit the active search and filter. Some matches are missing from highlights; refine the filter for "
       "complete results."},
      {[](auto& in) {
         // Truncation has to be ruled out explicitly: the case above leaves this field alone and
         // gets the warning about missing matches.
         in.isQueryActive = true;
         in.resultTruncated = false;
       },
       search, "Edit the active search and filter"},
      {[](auto& in) {
         // A capacity of zero counts as unavailable even with a known scope. The next case is the
         // reverse, a capacity of 10 without a scope, and gets the same text.
         in.volumeTotalCapacityBytes = 0;
         in.storageScopeKnown = true;
       },
       otherUsed, "Other Used Space \u2014 capacity or scope unavailable; try Re-scan Now or another volume"},
      {[](auto& in) { in.volumeTotalCapacityBytes = 10; }, otherUsed,
       "Other Used Space \u2014 capacity or scope unavailable; try Re-scan Now or another volume"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(each.pick(ViewerToolbar::content(toolbarInputs(each.change))), each.expected);
  }
}

TEST(ViewerToolbar, TheFirstVariantThatFitsIsShownAndTheLastAlwaysFits) {
  // Seven widths stand for variants 0 to 6; variant 7 has none because it scrolls. For 620, the
  // widths 900 to 650 are too wide and 600 at index 4 fits. For 499 even 500 is too wide, so the
  // result is 7, one past the list.
  const std::vector<int> widths{900, 850, 700, 650, 600, 560, 500};
  EXPECT_EQ(ViewerToolbar::firstFitting(widths, 1000), 0U);
  EXPECT_EQ(ViewerToolbar::firstFitting(widths, 860), 1U);
  EXPECT_EQ(ViewerToolbar::firstFitting(widths, 620), 4U);
  EXPECT_EQ(ViewerToolbar::firstFitting(widths, 499), 7U);
  EXPECT_TRUE(ViewerToolbar::variants[7].scrolls);
}

}  // namespace
}  // namespace quorrel
