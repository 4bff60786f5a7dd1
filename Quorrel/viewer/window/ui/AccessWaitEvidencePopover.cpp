/*
 * Builds a small panel that reports a failed save of folder access, with one button to dismiss it.
 * The button only calls the callback given at construction and does not hide the panel itself; a
 * separate callback, if set, reports when the panel has been hidden.
 */
#include "Quorrel/viewer/window/ui/AccessWaitEvidencePopover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/viewer/window/ui/ViewerWindowFonts.h"

namespace quorrel {

AccessWaitEvidencePopover::AccessWaitEvidencePopover(std::function<void()> onDismiss, QWidget* parent,
                                                     Qt::WindowFlags flags)
    : QFrame(parent, flags) {
  setObjectName(QStringLiteral("viewer.access-wait.evidence"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  const QColor orange = ViewerWindowColors::orange(ViewerWindowColors::isDark(palette()));

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(14, 14, 14, 14);
  stack->setSpacing(12);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  auto* icon = new QLabel(this);
  // The size is in logical pixels; passing the device ratio keeps the icon sharp, asking for 32 by
  // 32 pixels at a ratio of 2.
  icon->setPixmap(SymbolIcons::tinted("exclamationmark.triangle.fill", orange).pixmap(QSize(16, 16), devicePixelRatioF()));
  auto* title = new QLabel(QStringLiteral("Access not saved"), this);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  QPalette titlePalette = title->palette();
  titlePalette.setColor(QPalette::WindowText, orange);
  title->setPalette(titlePalette);
  titleRow->addWidget(icon);
  titleRow->addWidget(title);
  titleRow->addStretch();
  stack->addLayout(titleRow);

  auto* explanation =
      new QLabel(QStringLiteral("Quorrel couldn\u2019t save access to that folder. Please try again."), this);
  explanation->setWordWrap(true);
  explanation->setFont(ViewerWindowFonts::callout(explanation->font()));
  stack->addWidget(explanation);

  auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), this);
  dismiss->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The handler calls onDismiss without testing it, so the caller must supply a callable one.
  QObject::connect(dismiss, &QPushButton::clicked, this, [onDismiss = std::move(onDismiss)] { onDismiss(); });
  stack->addWidget(dismiss, 0, Qt::AlignLeft);

  setMinimumWidth(260);
  setMaximumWidth(360);
  // This must follow the adding of the content, which decides the height. The wrapped text makes
  // height depend on width; if the layout reports no such height, Qt returns -1 and the size hint
  // is used.
  resize(300, heightForWidth(300) > 0 ? heightForWidth(300) : sizeHint().height());
}

void AccessWaitEvidencePopover::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  // Optional, unlike onDismiss. It runs after the base class has handled the event, whichever way
  // the panel came to be hidden.
  if (onHidden) {
    onHidden();
  }
}

}  // namespace quorrel
