/*
 * Builds a fixed example block and renders the warning for it to an image without showing a
 * window. The block goes through ScanCrashLoopWarningModel::forBlock and makeRepeatedExitWarning,
 * the same route the presenter takes, so the picture follows changes to the texts and buttons.
 */
#include "Quorrel/crashloop/ui/RepeatedExitWarningPreview.h"

#include <QMessageBox>

#include <string>

#include "Quorrel/crashloop/ui/RepeatedExitWarningAlert.h"
#include "platform/format/DateText.h"

namespace quorrel {
namespace {

ScanCrashLoopTarget repeatedExitPreviewTarget(const std::string& key, const std::string& root, const std::string& label) {
  // The result is dereferenced without a check, so the arguments must be ones make accepts.
  return *ScanCrashLoopTarget::make(key, root, label);
}

ScanCrashLoopIncident repeatedExitPreviewIncident(std::uint8_t session, const ScanCrashLoopTarget& target,
                                      const std::string& observedAt) {
  Uuid sessionID;
  // Filling the bytes with the session number gives repeatable ids, distinct for 1 and 2.
  sessionID.bytes.fill(session);
  return ScanCrashLoopIncident{.id = sessionID,
                               .cohortID = sessionID,
                               .sessionID = sessionID,
                               .target = target,
                               .scanKind = ScanCrashLoopScanKind::initial,
                               .phase = ScanCrashLoopScanPhase::enumerating,
                               .scanStartedAt = *parseDate(observedAt),
                               .observedAt = *parseDate(observedAt),
                               .lastObservedPath = std::nullopt,
                               .lastObservedErrorMessage = std::nullopt};
}

}  // namespace

ScanCrashLoopBlock repeatedExitWarningPreviewBlock() {
  const ScanCrashLoopTarget photos = repeatedExitPreviewTarget("volume:photos", "/media/alex/Photos", "Photo Library");
  // The later incident, and the only one given a path and an error. It goes last in the block's
  // list, which runs oldest to newest.
  ScanCrashLoopIncident newest = repeatedExitPreviewIncident(2, photos, "2026-12-14T08:02:22Z");
  newest.lastObservedPath = "/media/alex/Photos/2024/Iceland/RAW/DSC_0412.NEF";
  newest.lastObservedErrorMessage = "Input/output error";
  return ScanCrashLoopBlock{photos,
                            2,
                            {repeatedExitPreviewIncident(1, photos, "2026-12-12T19:40:05Z"), newest},
                            {repeatedExitPreviewTarget("volume:backup", "/media/alex/Backup", "Backup Disk"),
                             repeatedExitPreviewTarget("folder:downloads", "/home/alex/Downloads", "Downloads")}};
}

QImage repeatedExitWarningPreviewImage() {
  QMessageBox* box = makeRepeatedExitWarning(ScanCrashLoopWarningModel::forBlock(repeatedExitWarningPreviewBlock()));
  // The box was never shown, so its size is fitted to its contents before the grab.
  box->adjustSize();
  const QImage image = box->grab().toImage();
  // WA_DeleteOnClose acts on closing, which never happens here, so the box is deleted by hand.
  delete box;
  return image;
}

}  // namespace quorrel
