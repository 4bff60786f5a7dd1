/*
 * Keeps one constant table that pairs a command-line form and a surface name with the function
 * that draws it, and answers lookups in that table. A lookup yields an entry, and calling its
 * render pointer with a ShotRequest gives either a picture or a message. Entries whose renderer
 * already takes a ShotRequest name it directly. The rest wrap a preview function in a small lambda
 * that picks the fields it needs out of the request and fills in a default state where one is
 * wanted. Nothing here changes after compile time, so lookups need no set-up and no order of
 * calls.
 */
#include "tools/quorrel-ui-shot/ShotRegistry.h"

#include <algorithm>
#include <array>

#include "Quorrel/duplicates/ui/DuplicateCompletenessChipPreview.h"
#include "Quorrel/coverageviews/ui/CoverageViewsPreview.h"
#include "Quorrel/crashloop/ui/RepeatedExitWarningPreview.h"
#include "Quorrel/diagnostics/ui/MemoryTimelinePreview.h"
#include "Quorrel/feedback/ui/FeedbackComposerPreview.h"
#include "Quorrel/storage/ui/LocalSnapshotInspectorPreview.h"
#include "Quorrel/storage/ui/StorageAccountingPreview.h"
#include "Quorrel/viewer/window/ui/ViewerWindowPreviews.h"
#include "tools/quorrel-ui-shot/PreviewShot.h"
#include "tools/quorrel-ui-shot/ActionConfirmationShot.h"
#include "tools/quorrel-ui-shot/ChangesShot.h"
#include "tools/quorrel-ui-shot/DuplicatesShot.h"
#include "tools/quorrel-ui-shot/SavedScanShots.h"
#include "tools/quorrel-ui-shot/SettingsShot.h"
#include "tools/quorrel-ui-shot/AnalyticsInspectorShot.h"
#include "tools/quorrel-ui-shot/ScanLocationShots.h"
#include "tools/quorrel-ui-shot/FeatureGuideShot.h"
#include "tools/quorrel-ui-shot/StatusMenuShot.h"
#include "tools/quorrel-ui-shot/StorageWindowShot.h"
#include "tools/quorrel-ui-shot/AgeSizeShot.h"
#include "tools/quorrel-ui-shot/SearchFilterShot.h"
#include "tools/quorrel-ui-shot/UnreadableItemsShot.h"
#include "tools/quorrel-ui-shot/ViewerShot.h"
#include "tools/quorrel-ui-shot/WatchTimingShot.h"

namespace quorrel {
namespace {

// The form and the name together are the key: "saved-scan" stands here twice, once as a scenario
// and once as a widget, with different renderers. Keep each pair unique, because the lookup stops
// at the first match and a second entry with the same pair would never be reached. One renderer
// may serve several names, as renderViewerShot does for "viewer", "inspector" and "file-kinds"; it
// is not handed the table's name, so it can tell them apart only by what the request holds.
constexpr std::array kRegisteredShots{
    RegisteredShot{ShotForm::scenario, "status-menu", renderStatusMenuShot},
    RegisteredShot{ShotForm::scenario, "initial-setup", renderInitialSetupShot},
    RegisteredShot{ShotForm::scenario, "feature-guide", renderFeatureGuideShot},
    RegisteredShot{ShotForm::scenario, "viewer", renderViewerShot},
    RegisteredShot{ShotForm::scenario, "changes", renderChangesShot},
    RegisteredShot{ShotForm::scenario, "duplicates", renderDuplicatesShot},
    RegisteredShot{ShotForm::scenario, "settings", renderSettingsShot},
    RegisteredShot{ShotForm::scenario, "analytics-inspector", renderAnalyticsInspectorShot},
    RegisteredShot{ShotForm::widget, "watch-timing", renderWatchTimingShot},
    RegisteredShot{ShotForm::scenario, "inspector", renderViewerShot},
    RegisteredShot{ShotForm::scenario, "file-kinds", renderViewerShot},
    RegisteredShot{ShotForm::widget, "unreadable-items", renderUnreadableItemsShot},
    RegisteredShot{ShotForm::widget, "storage-window", renderStorageWindowShot},
    RegisteredShot{ShotForm::scenario, "scan-picker", renderScanPickerShot},
    RegisteredShot{ShotForm::scenario, "saved-scan", renderSavedScanScenarioShot},
    RegisteredShot{ShotForm::scenario, "age-size", renderAgeSizeShot},
    RegisteredShot{ShotForm::scenario, "search", renderSearchFilterShot},
    RegisteredShot{ShotForm::widget, "saved-scan", renderSavedScanFileShot},
    RegisteredShot{ShotForm::widget, "saved-scan-progress", renderSavedScanProgressShot},
    RegisteredShot{ShotForm::widget, "placeholder", renderScanPlaceholderShot},
    RegisteredShot{ShotForm::widget, "forgotten", renderForgottenScanShot},
    RegisteredShot{ShotForm::widget, "icon-palette", renderIconPaletteShot},
    RegisteredShot{ShotForm::widget, "repeated-exit-warning",
                   [](const ShotRequest&) -> std::expected<QImage, std::string> {
                     // The lambda spells out its return type because it must convert to
                     // ShotRender, and a function pointer has to match that type exactly. It must
                     // also capture nothing, or the conversion is lost.
                     return repeatedExitWarningPreviewImage();
                   }},
    RegisteredShot{ShotForm::widget, "restore-points-inspector",
                   [](const ShotRequest& request) {
                     // An empty state becomes "two-restore-points"; any other text goes through
                     // unchanged, so judging an unknown state is left to the preview function.
                     return localSnapshotInspectorPreviewImage(request.state.empty() ? "two-restore-points"
                                                                                     : request.state);
                   }},
    RegisteredShot{ShotForm::widget, "toasts",
                   [](const ShotRequest&) -> std::expected<QImage, std::string> { return actionToastsPreviewImage(); }},
    RegisteredShot{ShotForm::widget, "access-chips",
                   [](const ShotRequest&) -> std::expected<QImage, std::string> { return accessChipsPreviewImage(); }},
    RegisteredShot{ShotForm::widget, "feedback-composer",
                   [](const ShotRequest& request) { return feedbackComposerPreviewImage(request.state); }},
    RegisteredShot{ShotForm::widget, "preview", renderPreviewShot},
    RegisteredShot{ShotForm::dialog, "move-to-trash",
                   [](const ShotRequest& request) {
                     // The action and the stage are fixed by the entry, and only the dialog
                     // settings are taken from the request, so `--state` has no effect on the
                     // three dialogs.
                     return renderActionConfirmationShot(request.dialog, ActionRequestKind::moveToTrash,
                                                         PendingConfirmation::Stage::first);
                   }},
    RegisteredShot{ShotForm::dialog, "delete",
                   [](const ShotRequest& request) {
                     return renderActionConfirmationShot(request.dialog, ActionRequestKind::delete_,
                                                         PendingConfirmation::Stage::first);
                   }},
    RegisteredShot{ShotForm::dialog, "delete-second",
                   [](const ShotRequest& request) {
                     // Differs from "delete" only in the stage, so the two entries should change
                     // together.
                     return renderActionConfirmationShot(request.dialog, ActionRequestKind::delete_,
                                                         PendingConfirmation::Stage::second);
                   }},
    RegisteredShot{ShotForm::widget, "pattern-swatch",
                   [](const ShotRequest&) -> std::expected<QImage, std::string> { return patternSwatchPreviewImage(); }},
    RegisteredShot{ShotForm::widget, "coverage-view",
                   [](const ShotRequest& request) {
                     // Stays empty when no window size was asked for, which leaves the choice of
                     // size to the preview function.
                     std::optional<QSize> size;
                     if (const auto& asked = request.configuration.viewerWindowSize) {
                       size = QSize(static_cast<int>(asked->width), static_cast<int>(asked->height));
                     }
                     // The state is passed as it came, even when empty, unlike the entries that
                     // put a default name in its place.
                     return coverageViewPreviewImage(request.state, request.surfaceMode, size);
                   }},
    RegisteredShot{ShotForm::widget, "completeness-chips",
                   [](const ShotRequest&) -> std::expected<QImage, std::string> {
                     return completenessChipsPreviewImage();
                   }},
    RegisteredShot{ShotForm::widget, "memory-timeline",
                   [](const ShotRequest& request) {
                     // Width and height fall back as a pair: with no size asked for the picture is
                     // 1120 by 780, while a request for 800 by 600 replaces both numbers.
                     const auto size = request.configuration.viewerWindowSize.value_or(
                         UITestLaunchConfiguration::WindowSize{1120, 780});
                     return memoryTimelinePreviewImage(request.state.empty() ? "ready" : request.state,
                                                       static_cast<int>(size.width), static_cast<int>(size.height));
                   }},
    RegisteredShot{ShotForm::widget, "storage-bar",
                   [](const ShotRequest& request) {
                     // Of the storage settings only the colour-blind flag reaches this surface;
                     // "storage-status" below takes only the expanded flag.
                     return storageBarPreviewImage(request.state.empty() ? "whole-volume" : request.state,
                                                   request.storage.colorBlind);
                   }},
    RegisteredShot{ShotForm::widget, "storage-status",
                   [](const ShotRequest& request) {
                     return storageStatusPreviewImage(request.state.empty() ? "inconsistent" : request.state,
                                                      request.storage.expanded);
                   }},
    RegisteredShot{ShotForm::widget, "duplicates-chip",
                   [](const ShotRequest&) -> std::expected<QImage, std::string> { return duplicatesChipPreviewImage(); }},
};

}  // namespace

// Gives back the option a form is typed with. The switch has no default case, so a compiler that
// warns about unhandled enumerators can point here when a form is added.
std::string_view optionOf(ShotForm form) {
  switch (form) {
    case ShotForm::scenario: return "--scenario";
    case ShotForm::widget: return "--widget";
    case ShotForm::dialog: return "--dialog";
  }
  // Reached only by a value outside the enumerators; it also gives every path a return value.
  return "--scenario";
}

// The span looks straight into the constant table, so it stays valid for the whole run and callers
// need not copy it.
std::span<const RegisteredShot> registeredShots() { return kRegisteredShots; }

// Compares form and name exactly, case included, going through the table from the top. Returns
// null when nothing matches, so check the result before calling its render: a widget named
// "viewer" gives null, since "viewer" is registered only as a scenario. A pointer that is found
// refers to the constant table and must not be freed.
const RegisteredShot* findRegisteredShot(ShotForm form, std::string_view name) {
  const auto found = std::ranges::find_if(
      kRegisteredShots, [&](const RegisteredShot& shot) { return shot.form == form && shot.name == name; });
  return found == kRegisteredShots.end() ? nullptr : &*found;
}

}  // namespace quorrel
