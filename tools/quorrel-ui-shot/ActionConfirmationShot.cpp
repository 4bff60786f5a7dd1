/*
 * Builds a confirmation prompt from the shot settings, shows its dialog just long enough to be
 * laid out, and returns a picture of it.
 */
#include "tools/quorrel-ui-shot/ActionConfirmationShot.h"

#include <QApplication>

#include <memory>

#include "Quorrel/actions/ui/ActionConfirmationDialog.h"

namespace quorrel {

std::expected<QImage, std::string> renderActionConfirmationShot(const DialogShotSettings& settings,
                                                                ActionRequestKind kind,
                                                                PendingConfirmation::Stage stage) {
  ActionRequest request;
  request.kind = kind;
  request.target = settings.target;
  if (settings.reclaimBytes) {
    // When no bound can be made from the byte count, the request simply carries no estimate.
    if (auto bound = AllocatedByteUpperBound::make(*settings.reclaimBytes, {})) {
      request.reclaimEstimate = ReclaimEstimate{*bound};
    }
  }
  ActionConfirmationPrompt prompt(PendingConfirmation{Uuid::random(), std::move(request), stage}, {}, {});
  // Owned by this pointer, so the dialog must not also delete itself on closing.
  const auto dialog = std::make_unique<ActionConfirmationDialog>(std::move(prompt), nullptr);
  // Laid out as when it opens; hidden again without an answer.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->show();
  QApplication::processEvents();
  QImage image = dialog->grab().toImage();
  dialog->hide();
  return image;
}

}  // namespace quorrel
