/*
 * Draws one choice of the taskbar icon picker as a fixed square button. The constructor takes its
 * tooltip, accessible name and object name from the background it stands for, and paintEvent draws
 * the preview or a plain fill, then the ring. A click does not select it by itself: the owner must
 * call setSelected.
 */
#include "Quorrel/settings/ui/DockIconSwatch.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "Quorrel/settings/ui/SettingsTabText.h"

namespace quorrel {

DockIconSwatch::DockIconSwatch(DockIconBackground background, std::optional<QImage> preview, QWidget* parent)
    : QAbstractButton(parent), background_(background), preview_(std::move(preview)) {
  const QString name = settingsText(displayName(background));
  setToolTip(name);
  setAccessibleName(name);
  setObjectName(QStringLiteral("settings.general.dockIconBackground.") + settingsText(rawValue(background)));
  setFixedSize(side, side);
  setCursor(Qt::PointingHandCursor);
}

void DockIconSwatch::setSelected(bool selected) {
  // Owners can call this on each refresh, since an unchanged value returns before any repaint.
  if (selected == selected_) {
    return;
  }
  selected_ = selected;
  setAccessibleDescription(selected ? QStringLiteral("Selected") : QString());
  update();
}

void DockIconSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF square(0, 0, side, side);
  if (preview_) {
    painter.drawImage(square, *preview_);
  } else {
    QColor fill = palette().color(QPalette::PlaceholderText);
    fill.setAlphaF(0.2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(square.adjusted(4.4, 4.4, -4.4, -4.4), 9, 9);
  }
  if (selected_) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-unit pen straddles its path, so an inset of 1 keeps the whole ring inside the widget's
    // edge.
    painter.drawRoundedRect(square.adjusted(1, 1, -1, -1), 11, 11);
  }
}

}  // namespace quorrel
