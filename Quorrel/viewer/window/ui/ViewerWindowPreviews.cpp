/*
 * Draws sample controls into images without showing a window. The three public functions follow
 * one path: a sheet on the stack gets a layout, the layout takes in the controls with fixed sample
 * content, and previewGrab renders the sheet. The controls become the sheet's children when added,
 * so they are destroyed with it on return, and just the image outlives the call.
 */
#include "Quorrel/viewer/window/ui/ViewerWindowPreviews.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/viewer/window/ui/AIModelPatternSwatch.h"
#include "Quorrel/viewer/window/ui/AccessWaitEvidencePopover.h"
#include "Quorrel/viewer/window/ui/AccessWaitStatusChip.h"
#include "Quorrel/viewer/window/ui/ActionToast.h"

namespace quorrel {
namespace {

// Call this last, once the sheet has all its controls: adjustSize takes the size from the layout
// as it is then. The fill paints the palette's background behind the controls.
QImage previewGrab(QWidget& sheet) {
  sheet.setAutoFillBackground(true);
  sheet.adjustSize();
  return sheet.grab().toImage();
}

// Giving the sheet to the constructor installs the layout, so the sheet owns the returned pointer.
// SetFixedSize holds the sheet at the layout's size hint, which makes the picture exactly as large
// as its controls and margins need.
QVBoxLayout* previewColumn(QWidget& sheet) {
  auto* column = new QVBoxLayout(&sheet);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  column->setSizeConstraint(QLayout::SetFixedSize);
  return column;
}

ToastContent previewToast(std::string message) { return ToastContent::plain(std::move(message)); }

}  // namespace

QImage actionToastsPreviewImage() {
  QWidget sheet;
  QVBoxLayout* column = previewColumn(sheet);
  // Nobody clicks in a picture, so the callbacks do nothing; what differs between the two sets is
  // which callbacks are present. The plain, error and pending toasts get just the second one, the
  // undo and recovery toasts all four.
  const auto nothing = [] {};
  const ActionToast::Actions dismissOnly{{}, nothing, {}, {}};
  const ActionToast::Actions all{nothing, nothing, nothing, nothing};

  column->addWidget(new ActionToast(previewToast("Moved \u201cOld Projects\u201d to the Trash."), dismissOnly), 0, Qt::AlignHCenter);
  ToastContent error = previewToast(
      "Couldn\u2019t move \u201cbuild-cache\u201d to the Trash.\n"
      "The folder is on a read-only file system.\n"
      "Quorrel left every item where it was.\n"
      "Check the disk\u2019s mount options and try again.\n"
      "Details were written to the diagnostics log.");
  error.isError = true;
  column->addWidget(new ActionToast(error, dismissOnly), 0, Qt::AlignHCenter);
  // This and the samples below start from plain content and change one field, so a toast differs
  // from the first by that field, its text and its actions.
  ToastContent pending = previewToast("Compressing \u201cPhotos 2024\u201d\u2026");
  pending.isPending = true;
  column->addWidget(new ActionToast(pending, dismissOnly), 0, Qt::AlignHCenter);
  ToastContent undoable = previewToast("Moved \u201crender-cache\u201d to the Trash.");
  undoable.undoLabel = "Undo";
  column->addWidget(new ActionToast(undoable, all), 0, Qt::AlignHCenter);
  ToastContent recovered = previewToast("Moved \u201cnode_modules\u201d to the Trash.");
  recovered.recoveryLocation = "/home/alex/.local/share/Trash/files/node_modules";
  column->addWidget(new ActionToast(recovered, all), 0, Qt::AlignHCenter);
  return previewGrab(sheet);
}

QImage accessChipsPreviewImage() {
  QWidget sheet;
  QVBoxLayout* column = previewColumn(sheet);
  const Clock& clock = Clock::system();
  auto* waiting = new AccessWaitStatusChip(clock);
  waiting->setPresentation(AccessWaitPresentation{AccessWaitPresentation::State::active, AccessWaitKind::authorize});
  column->addWidget(waiting, 0, Qt::AlignLeft);
  auto* renewing = new AccessWaitStatusChip(clock);
  renewing->setPresentation(AccessWaitPresentation{AccessWaitPresentation::State::active, AccessWaitKind::reauthorize});
  column->addWidget(renewing, 0, Qt::AlignLeft);

  // The failure with its popover open: the popover drawn in place, under the button, as it
  // opens on screen.
  auto* failed = new AccessWaitStatusChip(clock);
  failed->setPresentation(AccessWaitPresentation{AccessWaitPresentation::State::failed, AccessWaitKind::authorize, 1});
  column->addWidget(failed, 0, Qt::AlignLeft);
  // Qt::Widget makes the popover an ordinary child of the sheet. As a window of its own it would
  // be left out, because grabbing a widget renders its children but not separate windows.
  auto* popover = new AccessWaitEvidencePopover([] {}, nullptr, Qt::Widget);
  popover->setFixedWidth(300);
  column->addWidget(popover, 0, Qt::AlignLeft);

  auto* cancelled = new AccessWaitStatusChip(clock);
  // The cancellation is stamped with the present time of the same clock the chip was given, so by
  // that clock it has only just happened when the picture is taken.
  cancelled->setPresentation(
      AccessWaitPresentation{AccessWaitPresentation::State::cancelled, AccessWaitKind::authorize, 0, clock.now()});
  column->addWidget(cancelled, 0, Qt::AlignLeft);
  return previewGrab(sheet);
}

QImage patternSwatchPreviewImage() {
  QWidget sheet;
  auto* row = new QHBoxLayout(&sheet);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(8);
  row->setSizeConstraint(QLayout::SetFixedSize);
  auto* swatch = new AIModelPatternSwatch;
  // The swatch is pinned to its preferred size, so the row's height, set by the taller of swatch
  // and label, cannot stretch it.
  swatch->setFixedSize(AIModelPatternSwatch::preferredWidth, AIModelPatternSwatch::preferredHeight);
  row->addWidget(swatch, 0, Qt::AlignVCenter);
  row->addWidget(new QLabel(QStringLiteral("Recognised AI-model storage is marked with diagonal stripes.")), 0,
                 Qt::AlignVCenter);
  return previewGrab(sheet);
}

}  // namespace quorrel
