/*
 * Keeps a status button's text in step with the model's redraw diagnostics and opens or closes a
 * popup with the details. A model change schedules one deferred `refresh`, which makes a single
 * presentation and gives it to the button and, while it is open, to the popup. `details_` tells
 * whether there is a popup; it becomes null by itself when the popup is deleted.
 */
#include "Quorrel/viewer/content/ui/WatchTimingStatusItem.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/content/WatchTimingPresentation.h"
#include "Quorrel/viewer/content/ui/WatchTimingPopover.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/widgets/ui/PopoverPlacement.h"

namespace quorrel {

WatchTimingStatusItem::WatchTimingStatusItem(ViewerViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName(QStringLiteral("viewer.watch-timing"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Mid);
  divider->setFixedHeight(14);
  row->addWidget(divider);

  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("viewer.watch-timing.button"));
  button_->setAutoRaise(true);
  button_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button_->setIcon(SymbolIcons::tinted("stopwatch", palette().color(QPalette::PlaceholderText)));
  button_->setIconSize(QSize(12, 12));
  QFont caption = button_->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.9);
  button_->setFont(caption);
  button_->setForegroundRole(QPalette::PlaceholderText);
  button_->setToolTip(QString::fromUtf8(WatchTimingPresentation::help.data(),
                                        static_cast<qsizetype>(WatchTimingPresentation::help.size())));
  button_->setAccessibleName(QString::fromUtf8(WatchTimingPresentation::accessibleName.data(),
                                               static_cast<qsizetype>(WatchTimingPresentation::accessibleName.size())));
  // Short texts do not narrow the button below 118, so its neighbours stay put while the figures
  // change within that width.
  button_->setMinimumWidth(118);
  button_->setMaximumWidth(210);
  row->addWidget(button_);
  connect(button_, &QToolButton::clicked, this, [this] { toggleDetails(); });

  modelChanges_ = model_.objectWillChange.subscribe([this] { scheduleRefresh(); });
  // Sets the first text now instead of waiting for a model change.
  refresh();
}

void WatchTimingStatusItem::toggleDetails() {
  if (details_ != nullptr) {
    details_->close();
    return;
  }
  auto* popover = new WatchTimingPopover(WatchTimingPresentation::make(model_.pacing().watchVisualizationDiagnostics()), this);
  details_ = popover;
  // Deletion on close is what empties `details_`, however the popup was closed. Without it the
  // next press would find the old, hidden popup and close that instead of opening a new one.
  popover->setAttribute(Qt::WA_DeleteOnClose);
  // Above the button: the status line runs along the window's bottom edge.
  showPopover(*popover, *button_, PopoverPlacement::Side::above);
}

void WatchTimingStatusItem::scheduleRefresh() {
  // The model announces before it changes: read it once the change has landed.
  if (refreshPending_) {
    return;
  }
  // Several announcements before the timer fires, say five in a row, lead to one refresh.
  refreshPending_ = true;
  // With `this` as its context the timer does nothing once the item is destroyed.
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void WatchTimingStatusItem::refresh() {
  // Cleared before the model is read, so a change announced from here on schedules another
  // refresh.
  refreshPending_ = false;
  const WatchTimingPresentation presentation = WatchTimingPresentation::make(model_.pacing().watchVisualizationDiagnostics());
  button_->setText(QString::fromStdString(presentation.itemText));
  if (details_ != nullptr) {
    details_->setPresentation(presentation);
  }
}

}  // namespace quorrel
