/*
 * Builds sample states of the restore points inspector and renders the real sheet in one of them
 * to an image. A state name selects a variation on one base state, and the image function passes
 * that state to the sheet, replaces the sheet's clock and read-only setting, and grabs the widget.
 * Fixed identifiers and a fixed time keep the sample data the same from run to run. Drawing needs
 * a running QApplication, since the sheet is a widget.
 */
#include "Quorrel/storage/ui/LocalSnapshotInspectorPreview.h"

#include <QCoreApplication>

#include "Quorrel/storage/ui/LocalSnapshotInspectorSheet.h"
#include "platform/format/DateText.h"

namespace quorrel {
namespace {

// The parse result is dereferenced unchecked, so the text must be a well-formed UUID literal.
Uuid inspectorPreviewUuid(std::string_view text) { return *Uuid::fromText(text); }

// The stamp in the name and createdAt are separate arguments and must be kept in step by the
// caller.
LocalSnapshotRecord inspectorPreviewRestorePoint(std::string_view id, std::string_view stamp, Timestamp createdAt,
                                                 SnapshotDeletionEligibility eligibility) {
  return LocalSnapshotRecord{.id = inspectorPreviewUuid(id),
                             .xid = std::nullopt,
                             .name = "com.apple.TimeMachine." + std::string(stamp) + ".local",
                             .createdAt = createdAt,
                             .volumeID = inspectorPreviewUuid("3F1C2B4A-9D8E-4F70-8A6B-5C4D3E2F1A0B"),
                             .volumeMountPoint = "/media/alex/Photos",
                             .volumeRole = SnapshotVolumeRole::source,
                             .purgeable = true,
                             .classification = SnapshotClassification::timeMachineLocal,
                             .deletionEligibility = eligibility,
                             .estimatedReclaimableBytes = std::nullopt};
}

// Starts from a restore point to share the volume fields, then overwrites what differs. The stamp
// and time passed in do not survive: the name is replaced and the creation date removed.
LocalSnapshotRecord inspectorPreviewUpdateSnapshot() {
  LocalSnapshotRecord record = inspectorPreviewRestorePoint("B2C3D4E5-F607-4829-A0B1-C2D3E4F5A6B7", "", Timestamp{},
                                                            SnapshotDeletionEligibility::systemManaged);
  record.name = "com.apple.os.update-8F1D0C2E7B3A";
  record.createdAt = std::nullopt;
  record.purgeable = false;
  record.classification = SnapshotClassification::macOSSystemOrUpdate;
  return record;
}

}  // namespace

// The ages in the sample are offsets from this moment, so moving it means changing the stamps in
// the names too.
Timestamp localSnapshotInspectorPreviewNow() { return *parseDate("2026-12-14T11:30:00Z"); }

std::optional<LocalSnapshotInspectorState> localSnapshotInspectorPreviewState(std::string_view name) {
  using namespace std::chrono_literals;
  const bool readOnly = name == "read-only";
  const auto eligibility = readOnly ? SnapshotDeletionEligibility::readOnlyMode : SnapshotDeletionEligibility::eligible;
  const Timestamp now = localSnapshotInspectorPreviewNow();
  // The offsets agree with the stamps: 11:30 on 14 December less 74 hours (3 days and 2 hours) is
  // 09:30 on 11 December, and less 90 minutes is 10:00 the same day.
  LocalSnapshotInspectorState state{
      .inventory = {{inspectorPreviewRestorePoint("7A41C0DE-2B6F-4E19-9C3D-5F8E0A1B2C3D", "2026-12-11-093000",
                                                  now - 74h, eligibility),
                     inspectorPreviewRestorePoint("C95E27B0-4D1A-4F3C-8E6B-0A9D2C7F1E45", "2026-12-14-100000",
                                                  now - 90min, eligibility),
                     inspectorPreviewUpdateSnapshot()},
                    std::nullopt},
      .scanScope = StorageAccountingScanScope::subtree,
      .purgeState = {},
      .deletingSnapshotID = std::nullopt,
      .purgeCapabilityAvailable = true,
      .operatingSystemTested = true,
      .readOnlyMode = readOnly};
  if (name == "two-restore-points" || readOnly) {
    return state;
  }
  // Replaces the whole inventory, so no restore point is left, and adds a message that the other
  // states do not have.
  if (name == "no-restore-points") {
    state.inventory = {{inspectorPreviewUpdateSnapshot()}, "Local snapshot verification failed."};
    return state;
  }
  // deletingSnapshotID stays empty, so this shows the purge of all restore points and not the
  // deletion of a single one.
  if (name == "purging") {
    state.purgeState.value = LocalSnapshotPurgeState::Running{};
    return state;
  }
  if (name == "purge-failed") {
    state.purgeState.value = LocalSnapshotPurgeError::counted(LocalSnapshotPurgeErrorCode::verificationFailed, 2);
    return state;
  }
  // An unknown name ends here. The image function turns that into an error listing the accepted
  // names, so a new branch above needs its name added there.
  return std::nullopt;
}

std::expected<QImage, std::string> localSnapshotInspectorPreviewImage(std::string_view name) {
  auto state = localSnapshotInspectorPreviewState(name);
  if (!state) {
    return std::unexpected("no inspector state \"" + std::string(name) +
                           "\": two-restore-points, read-only, no-restore-points, purging or purge-failed");
  }
  // Read before the state is moved into the sheet, as the moved-from state must not be relied on
  // afterwards.
  const bool readOnly = state->readOnlyMode;
  // Buttons that would act in the app, doing nothing in a picture.
  LocalSnapshotInspectorSheet sheet(std::move(*state), {[] {}, [](const Uuid&) {}, [](std::string_view) {}});
  // The sheet overwrites the state's own readOnlyMode from its provider on each rebuild. Without
  // this line the picture would follow the application's setting instead of the requested state.
  sheet.setReadOnlyModeProvider([readOnly] { return readOnly; });
  sheet.setNow(localSnapshotInspectorPreviewNow);
  sheet.resize(720, 720);  // tall enough to show every row of the preview
  // Lets show() run the normal layout and polish without putting a window on the screen; it must
  // be set before show().
  sheet.setAttribute(Qt::WA_DontShowOnScreen);
  sheet.show();
  QCoreApplication::processEvents();  // let the scroll area settle on its final size
  return sheet.grab().toImage();
}

}  // namespace quorrel
