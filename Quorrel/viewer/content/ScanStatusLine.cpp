/*
 * Builds the status row in two steps. inputsOf copies the values it needs out of the model, the
 * redraw timing and the settings into a plain Inputs; content then turns those, a time and a
 * number formatter into texts, symbols and flags without touching the model again. Each slot has
 * its own helper that decides whether it appears and what it says. Recovery work takes the place
 * of the scan state while it runs, and the developer slots depend on the diagnostics setting.
 */
#include "Quorrel/viewer/content/ScanStatusLine.h"

#include <cmath>
#include <cstdio>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/layoutjobs/VisualizationRedrawTiming.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/text/CountedNoun.h"

namespace quorrel {
namespace {

using Line = ScanStatusLine;

constexpr std::string_view finishedHelp =
    "Scan finished means scanning stopped normally; Coverage can still be partial. Allocated bytes are attributed "
    "to scanned files. Hard links count once; shared blocks (reflinks) can overlap, so deleting files may free "
    "less space.";
constexpr std::string_view unreadableHelp =
    "The scan finished, but some paths could not be read. Open Coverage to review them and find next steps.";
constexpr std::string_view checkingHelp =
    "Quorrel is making a small set of shallow access checks before it walks the selected target.";
constexpr std::string_view scanningHelp =
    "Allocated bytes are attributed to scanned files. Hard links count once; shared blocks (reflinks) can overlap, "
    "so deleting files may free less space.";

// The file count is written without grouping, unlike the unreadable and change counts, which go
// through GroupedCount: 12345 files read "12345 files / ... allocated".
std::string filesAndBytes(std::int64_t files, std::int64_t bytes) {
  return std::to_string(files) + " " + std::string(nounFor(files, "file", "files")) + " / " +
         formatFileByteCount(bytes) + " allocated";
}

// Needs in.recoveryActivity to be set, since it is dereferenced unchecked; stateSlot tests it
// before calling. The trigger summary joins the label first, so it appears in both the text and
// the help.
Line::StateSlot recoverySlot(const Line::Inputs& in) {
  std::string label(title(*in.recoveryActivity));
  if (in.recoveryTriggerSummary) {
    label += " \u2014 " + *in.recoveryTriggerSummary;
  }
  // Without progress there are no counts to add, so the label stands alone and middle truncation
  // stays off.
  if (!in.recoveryProgress) {
    return {Line::Mark::spinner, {label + "\u2026", label}, false, std::nullopt};
  }
  return {Line::Mark::spinner,
          {label + "\u2026 " + filesAndBytes(in.recoveryProgress->filesSeen, in.recoveryProgress->bytesSeen),
           label + ". Allocated file bytes are a per-file total. On filesystems with shared blocks (reflinks), "
                   "files can share physical blocks, so this is not necessarily the disk space used."},
          true,
          std::nullopt};
}

// Recovery is tested before the scan state, so a finished scan under recovery shows the recovery
// spinner and neither "Scan finished" nor the unreadable count.
Line::StateSlot stateSlot(const Line::Inputs& in, const Line::GroupedCount& grouped) {
  if (in.recoveryActivity) {
    return recoverySlot(in);
  }
  switch (in.scanState) {
    case ViewerScanState::aborted: {
      // A failure reason replaces the file count. Without one, the count comes from the snapshot
      // and is marked partial, as in "Scan aborted — 1 file (partial)".
      std::string text = in.scanFailureReason
                             ? "Scan interrupted \u2014 " + *in.scanFailureReason
                             : "Scan aborted \u2014 " + std::to_string(in.snapshotFileCount) + " " +
                                   std::string(nounFor(in.snapshotFileCount, "file", "files")) + " (partial)";
      return {Line::Mark::stopSymbol, {std::move(text), ""}, false, std::nullopt};
    }
    case ViewerScanState::complete: {
      Line::StateSlot slot{Line::Mark::none,
                           {"Scan finished \u2014 " + filesAndBytes(in.snapshotFileCount, in.snapshotTotalBytes),
                            std::string(finishedHelp)},
                           false,
                           std::nullopt};
      if (in.unreadableCount >= 1) {
        // Both noun forms begin with a space because they are joined straight to the number: 3
        // gives "3 items unreadable".
        const std::string_view noun = nounFor(in.unreadableCount, " item unreadable", " items unreadable");
        slot.unreadable = ScanStatusText{grouped(in.unreadableCount) + std::string(noun), std::string(unreadableHelp)};
      }
      return slot;
    }
    case ViewerScanState::scanning:
      // Absent progress selects the access check text. Progress that is present but still at 0
      // files already selects the scanning text with its counts.
      if (!in.scanProgress) {
        return {Line::Mark::spinner, {"Checking access\u2026", std::string(checkingHelp)}, false, std::nullopt};
      }
      return {Line::Mark::spinner,
              {"Scanning\u2026 " + filesAndBytes(in.scanProgress->filesSeen, in.scanProgress->bytesSeen),
               std::string(scanningHelp)},
              true,
              std::nullopt};
  }
  // The switch has no default label, so a compiler's switch warning can point out an enumerator
  // without a case. Such a value ends here with an empty slot and no mark.
  return {};
}

// The tint is set for the two severities that call for action, orange for attention and red for
// warning; the others keep the plain look. The closing return covers a value outside the listed
// cases.
Line::CoverageButton coverageButton(ScanCoverageSeverity severity) {
  switch (severity) {
    case ScanCoverageSeverity::satisfactory: return {"checkmark.shield", Line::Tint::none};
    case ScanCoverageSeverity::informational: return {"info.circle", Line::Tint::none};
    case ScanCoverageSeverity::attention: return {"exclamationmark.circle", Line::Tint::orange};
    case ScanCoverageSeverity::warning: return {"exclamationmark.triangle", Line::Tint::red};
  }
  return {"info.circle", Line::Tint::none};
}

// Both the diagnostics and the timing setting must be on. A redraw in progress wins over the last
// finished one, and it needs its start time and its kind together; if either is missing, the last
// redraw is shown instead, under the same pairing rule.
std::optional<Line::RedrawIndicator> redrawIndicator(const Line::Inputs& in, Clock::TimePoint now) {
  if (!in.diagnosticsEnabled || !in.showRedrawTiming) {
    return std::nullopt;
  }
  if (in.redrawStartedAt && in.redrawKind) {
    // The elapsed time depends on the caller's `now`, so the text advances when content is built
    // again with a later time. A start 0.25 seconds back reads "250 ms", and one later than `now`
    // reads "0 ms".
    const double elapsed = std::chrono::duration<double>(now - *in.redrawStartedAt).count();
    return Line::RedrawIndicator{
        true,
        {"Redrawing " + std::string(visualizationTitle(*in.redrawKind)) + " " + redrawDurationText(elapsed),
         "Time spent preparing the next visualization frame"}};
  }
  if (in.lastRedrawDuration && in.lastRedrawKind) {
    return Line::RedrawIndicator{false,
                                 {std::string(visualizationTitle(*in.lastRedrawKind)) + " redrew in " +
                                      redrawDurationText(*in.lastRedrawDuration),
                                  "Duration of the most recent visualization redraw"}};
  }
  return std::nullopt;
}

// The button appears once the scan is complete. Outside the snapshot tier it offers the changes
// Watch records; in the snapshot tier it offers retained changes, or turns into a label that
// cannot be pressed and whose help tells how to get changes recorded.
std::optional<Line::FilesChanged> filesChanged(const Line::Inputs& in, const Line::GroupedCount& grouped) {
  if (in.scanState != ViewerScanState::complete) {
    return std::nullopt;
  }
  const std::string text = "Files Changed (" + grouped(in.changeCount) + ")";
  if (!in.isSnapshotTier) {
    return Line::FilesChanged{text, "Files Changed \u2014 show changes recorded by Watch", "Show files changed by Watch",
                              true};
  }
  // Having enabled Watch before is enough by itself: with a change count of 0 the button still
  // reads "Files Changed (0)" and can be pressed.
  if (in.changeCount > 0 || in.hasEverEnabledWatch) {
    return Line::FilesChanged{text, "Files Changed \u2014 show changes retained from before Watch stopped",
                              "Show files changed by Watch", true};
  }
  return Line::FilesChanged{"Files Changed (0)",
                            "Files Changed \u2014 open a supported local location and enable Watch to record changes",
                            "Files Changed unavailable", false};
}

}  // namespace

// The stars read the current values out of the model's properties, so the result is a snapshot
// that has to be taken again after a change. `redraws` may be null; the running redraw then stays
// unset, while the last redraw still comes from the model's pacing.
ScanStatusLine::Inputs ScanStatusLine::inputsOf(const ViewerViewModel& model, const VisualizationRedrawTiming* redraws,
                                                const UserDefaults& settings, bool hasCoordinator) {
  Inputs in;
  in.recoveryActivity = *model.recoveryActivity;
  in.recoveryTriggerSummary = model.recoveryTriggerSummary();
  in.recoveryProgress = *model.recoveryProgress;
  in.scanState = *model.scanState;
  in.scanProgress = *model.scanProgress;
  in.scanFailureReason = *model.scanFailureReason;
  in.snapshotFileCount = *model.snapshotFileCount;
  in.snapshotTotalBytes = *model.snapshotTotalBytes;
  in.unreadableCount = *model.unreadableCount;
  // Without a presentation the severity stays unset, and content leaves the Coverage button out.
  if (const auto presentation = model.scanCoveragePresentation()) {
    in.coverageSeverity = presentation->severity;
  }
  if (redraws != nullptr) {
    in.redrawStartedAt = *redraws->visualizationRedrawStartedAt;
    in.redrawKind = *redraws->visualizationRedrawKind;
  }
  in.lastRedrawDuration = *model.pacing().lastVisualizationRedrawDuration;
  in.lastRedrawKind = *model.pacing().lastVisualizationRedrawKind;
  in.isSnapshotTier = *model.isSnapshotTier;
  in.hasEverEnabledWatch = *model.hasEverEnabledWatch;
  in.changeCount = *model.changeLog().changeCount;
  in.diagnosticsEnabled = SettingsStore::debugDiagnosticsEnabled(settings);
  in.showRedrawTiming = SettingsStore::showVisualizationRedrawTiming(settings);
  in.hasCoordinator = hasCoordinator;
  return in;
}

// Each call builds a whole new Content, with nothing carried over from an earlier one. The result
// can be compared with the previous one through operator== to see whether the row changed.
ScanStatusLine::Content ScanStatusLine::content(const Inputs& in, Clock::TimePoint now,
                                                const GroupedCount& groupedCount) {
  Content content;
  content.state = stateSlot(in, groupedCount);
  if (in.coverageSeverity) {
    content.coverage = coverageButton(*in.coverageSeverity);
  }
  content.redraw = redrawIndicator(in, now);
  content.showsWatchTimingSlot = in.diagnosticsEnabled;
  content.showsMemorySlot = in.diagnosticsEnabled;
  // The memory slot follows diagnostics alone, while its button also needs a coordinator, so the
  // slot can appear without the button.
  content.showsMemoryButton = in.diagnosticsEnabled && in.hasCoordinator;
  content.filesChanged = filesChanged(in, groupedCount);
  return content;
}

}  // namespace quorrel
