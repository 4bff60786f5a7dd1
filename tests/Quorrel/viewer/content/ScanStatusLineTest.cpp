/*
 * Checks the texts, marks and optional slots that ScanStatusLine::content derives from one Inputs
 * value and a time. A case starts from default inputs and changes just the fields it is about, so
 * what it expects follows from those fields. The tests cover which state text wins, when the side
 * buttons appear, and how redraw times are shown. Time is passed in as an argument, so no test
 * waits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Quorrel/viewer/content/ScanStatusLine.h"

namespace quorrel {
namespace {

// Inserts commas from the right so that earlier positions stay valid: 12345 has five digits, at
// starts at 2 and gives "12,345", then -1 ends the loop. The size is cast to int because an
// unsigned subtraction would wrap for numbers of one or two digits.
std::string statusLineCommaGrouped(std::int64_t value) {
  std::string digits = std::to_string(value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

ScanProgress statusLineProgress(std::int64_t files, std::int64_t bytes) {
  ScanProgress progress;
  progress.filesSeen = files;
  progress.bytesSeen = bytes;
  return progress;
}

// Builds default inputs, lets the caller change them and evaluates the line. The grouping function
// is handed in, which keeps the expected separators fixed. The time matters just to the test of a
// redraw in progress, so the others use the default.
ScanStatusLine::Content statusLineOf(const std::function<void(ScanStatusLine::Inputs&)>& change,
                                     Clock::TimePoint now = Clock::TimePoint()) {
  ScanStatusLine::Inputs inputs;
  change(inputs);
  return ScanStatusLine::content(inputs, now, &statusLineCommaGrouped);
}

TEST(ScanStatusLine, StateSlotTakesTheFirstRowThatHolds) {
  using Mark = ScanStatusLine::Mark;
  struct Case {
    std::string name;
    std::function<void(ScanStatusLine::Inputs&)> change;
    Mark mark;
    std::string text;
  };
  // Untouched inputs mean a scan with no progress yet, hence "Checking access". File counts in
  // this slot are plain digits even though a grouping function is supplied. Sizes use decimal
  // units: 2,500,000 bytes read as 2.5 MB.
  const std::vector<Case> cases{
      {"checking access", [](auto&) {}, Mark::spinner, "Checking access\u2026"},
      {"scanning: plain file count", [](auto& in) { in.scanProgress = statusLineProgress(12345, 2'500'000); },
       Mark::spinner, "Scanning\u2026 12345 files / 2.5 MB allocated"},
      {"finished",
       [](auto& in) {
         in.scanState = ViewerScanState::complete;
         in.snapshotFileCount = 12345;
         in.snapshotTotalBytes = 1'000'000;
       },
       Mark::none, "Scan finished \u2014 12345 files / 1 MB allocated"},
      {"aborted without a reason",
       [](auto& in) {
         in.scanState = ViewerScanState::aborted;
         in.snapshotFileCount = 7;
       },
       Mark::stopSymbol, "Scan aborted \u2014 7 files (partial)"},
      {"aborted with a reason: no counts",
       [](auto& in) {
         // A reason replaces the counts altogether: the 7 files set here must not appear in the
         // text.
         in.scanState = ViewerScanState::aborted;
         in.snapshotFileCount = 7;
         in.scanFailureReason = "The volume went away.";
       },
       Mark::stopSymbol, "Scan interrupted \u2014 The volume went away."},
      {"recovery wins over complete",
       [](auto& in) {
         // Both states are set at once, so the expected text can come out only if recovery is
         // looked at before completion.
         in.scanState = ViewerScanState::complete;
         in.recoveryActivity = ViewerRecoveryActivity::full;
         in.recoveryTriggerSummary = "dropped events";
         in.recoveryProgress = statusLineProgress(3, 4000);
       },
       Mark::spinner, "Full recovery scan \u2014 dropped events\u2026 3 files / 4 KB allocated"},
      {"targeted recovery, no trigger, no progress",
       [](auto& in) { in.recoveryActivity = ViewerRecoveryActivity::targeted; }, Mark::spinner,
       "Targeted recovery scan\u2026"},
  };
  for (const Case& entry : cases) {
    const ScanStatusLine::Content content = statusLineOf(entry.change);
    EXPECT_EQ(content.state.mark, entry.mark) << entry.name;
    EXPECT_EQ(content.state.primary.text, entry.text) << entry.name;
  }
}

TEST(ScanStatusLine, UnreadableAndFilesChangedFollowTheFinishedScan) {
  // Gives the line for a completed scan, so that the checks below differ in the two counts alone.
  const auto finished = [](std::int64_t unreadable, std::int64_t changes) {
    return statusLineOf([=](auto& in) {
      in.scanState = ViewerScanState::complete;
      in.unreadableCount = unreadable;
      in.changeCount = changes;
    });
  };
  // A zero count leaves the optional empty instead of reading "0 items". One item takes the
  // singular, and larger counts are grouped, unlike the file counts in the state text.
  EXPECT_FALSE(finished(0, 0).state.unreadable);
  EXPECT_EQ(finished(1, 0).state.unreadable->text, "1 item unreadable");
  EXPECT_EQ(finished(12345, 0).state.unreadable->text, "12,345 items unreadable");
  EXPECT_EQ(finished(0, 12345).filesChanged->text, "Files Changed (12,345)");

  // Four unreadable items are set, yet an aborted scan shows neither their count nor Files
  // Changed.
  const auto aborted = statusLineOf([](auto& in) {
    in.scanState = ViewerScanState::aborted;
    in.scanFailureReason = "gone";
    in.unreadableCount = 4;
  });
  EXPECT_FALSE(aborted.state.unreadable);
  EXPECT_FALSE(aborted.filesChanged);
  EXPECT_FALSE(statusLineOf([](auto&) {}).filesChanged);
  // Recovery after a finished scan keeps Files Changed.
  EXPECT_TRUE(statusLineOf([](auto& in) {
                in.scanState = ViewerScanState::complete;
                in.recoveryActivity = ViewerRecoveryActivity::targeted;
              }).filesChanged);
}

TEST(ScanStatusLine, FilesChangedHasThreeForms) {
  struct Case {
    bool snapshotTier;
    std::int64_t changes;
    bool everWatched;
    std::string text;
    std::string help;
    bool pressable;
  };
  // Without the snapshot tier the button can be pressed even at zero changes. In the snapshot tier
  // it needs either retained changes or a Watch that was enabled at some time; with neither, it is
  // disabled and its help says what to do instead.
  const std::vector<Case> cases{
      {false, 0, false, "Files Changed (0)", "Files Changed \u2014 show changes recorded by Watch", true},
      {true, 2, false, "Files Changed (2)", "Files Changed \u2014 show changes retained from before Watch stopped", true},
      {true, 0, true, "Files Changed (0)", "Files Changed \u2014 show changes retained from before Watch stopped", true},
      {true, 0, false, "Files Changed (0)",
       "Files Changed \u2014 open a supported local location and enable Watch to record changes", false},
  };
  for (const Case& entry : cases) {
    const auto files = statusLineOf([&](auto& in) {
                         in.scanState = ViewerScanState::complete;
                         in.isSnapshotTier = entry.snapshotTier;
                         in.changeCount = entry.changes;
                         in.hasEverEnabledWatch = entry.everWatched;
                       }).filesChanged;
    // Stops the test before the optional is dereferenced below. The help text names the case,
    // since several cases share the same text.
    ASSERT_TRUE(files) << entry.help;
    EXPECT_EQ(files->text, entry.text) << entry.help;
    EXPECT_EQ(files->help, entry.help);
    EXPECT_EQ(files->pressable, entry.pressable) << entry.help;
  }
}

TEST(ScanStatusLine, CoverageButtonOnlyWithASnapshotItsSeverityPicksSymbolAndTint) {
  // No scan state brings up the button by itself; it depends on a coverage severity being set.
  for (const auto state : {ViewerScanState::scanning, ViewerScanState::aborted, ViewerScanState::complete}) {
    EXPECT_FALSE(statusLineOf([&](auto& in) { in.scanState = state; }).coverage);
  }
  // Dereferences the optional directly, so it relies on a set severity always giving a button.
  const auto button = [](ScanCoverageSeverity severity) {
    return *statusLineOf([&](auto& in) { in.coverageSeverity = severity; }).coverage;
  };
  using Tint = ScanStatusLine::Tint;
  EXPECT_EQ(button(ScanCoverageSeverity::satisfactory), (ScanStatusLine::CoverageButton{"checkmark.shield", Tint::none}));
  EXPECT_EQ(button(ScanCoverageSeverity::informational), (ScanStatusLine::CoverageButton{"info.circle", Tint::none}));
  EXPECT_EQ(button(ScanCoverageSeverity::attention),
            (ScanStatusLine::CoverageButton{"exclamationmark.circle", Tint::orange}));
  EXPECT_EQ(button(ScanCoverageSeverity::warning),
            (ScanStatusLine::CoverageButton{"exclamationmark.triangle", Tint::red}));
}

TEST(ScanStatusLine, DurationTextSwitchesToSecondsAtOneSecond) {
  // The unit is picked from the unrounded value: 0.9996 is below one second, so it reads "1000 ms"
  // and not "1.0 s". Negative durations are held at 0 ms, and 0.0005 rounds up to 1 ms.
  const std::vector<std::pair<double, std::string>> cases{
      {0.0004, "0 ms"}, {0.25, "250 ms"}, {0.9996, "1000 ms"}, {1.0, "1.0 s"}, {12.34, "12.3 s"},
      {-0.5, "0 ms"},   {0.0005, "1 ms"},
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(redrawDurationText(seconds), text) << seconds;
  }
}

TEST(ScanStatusLine, DiagnosticsSlotsOnlyWhileDiagnosticsAreOn) {
  const auto withRedraw = [](bool diagnostics, bool timing, bool coordinator) {
    return statusLineOf([=](auto& in) {
      in.diagnosticsEnabled = diagnostics;
      in.showRedrawTiming = timing;
      in.hasCoordinator = coordinator;
      in.lastRedrawDuration = 0.25;
      in.lastRedrawKind = VisualizationKind::treemap;
    });
  };
  // Timing and coordinator are both on here, so the diagnostics switch alone hides all the slots.
  const auto off = withRedraw(false, true, true);
  EXPECT_FALSE(off.redraw);
  EXPECT_FALSE(off.showsWatchTimingSlot || off.showsMemorySlot || off.showsMemoryButton);

  const auto on = withRedraw(true, true, false);
  ASSERT_TRUE(on.redraw);
  EXPECT_EQ(on.redraw->text.text, "Treemap redrew in 250 ms");
  EXPECT_TRUE(on.showsWatchTimingSlot && on.showsMemorySlot);
  EXPECT_FALSE(on.showsMemoryButton);  // without a coordinator only the divider
  EXPECT_TRUE(withRedraw(true, true, true).showsMemoryButton);
  // With diagnostics on, the redraw text still needs its own timing switch.
  EXPECT_FALSE(withRedraw(true, false, true).redraw);
}

TEST(ScanStatusLine, RedrawInProgressWinsAndTicksFromItsStart) {
  // The start lies ten seconds after the clock's origin, which leaves room for a time before it.
  const Clock::TimePoint start = Clock::TimePoint() + std::chrono::seconds(10);
  const auto line = [&](std::optional<VisualizationKind> kind, Clock::TimePoint now) {
    return statusLineOf(
        [&](auto& in) {
          in.diagnosticsEnabled = in.showRedrawTiming = true;
          in.redrawStartedAt = start;
          in.redrawKind = kind;
          // A finished redraw is present in all the calls, so the running one has to take
          // precedence over it.
          in.lastRedrawDuration = 1.5;
          in.lastRedrawKind = VisualizationKind::sunburst;
        },
        now);
  };
  const auto running = line(VisualizationKind::treemap, start + std::chrono::milliseconds(400));
  EXPECT_TRUE(running.redraw->inProgress);
  EXPECT_EQ(running.redraw->text.text, "Redrawing Treemap 400 ms");
  // A time before the start gives a negative span, which is shown as 0 ms.
  EXPECT_EQ(line(VisualizationKind::treemap, start - std::chrono::seconds(1)).redraw->text.text,
            "Redrawing Treemap 0 ms");
  // No kind in progress: the last redraw shows.
  EXPECT_EQ(line(std::nullopt, start).redraw->text.text, "Sunburst redrew in 1.5 s");
}

}  // namespace
}  // namespace quorrel
