/*
 * Paints a sidebar entry, an icon with a title, and tells its owner about arrow keys. The row does
 * not choose the selection: the owner sets it through setSelected(), and arrowPressed reports
 * whether a key was used. Whether a focus ring is drawn depends on how the focus arrived.
 */
#include "Quorrel/settings/ui/SettingsSidebarRow.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "Quorrel/settings/SettingsNavigationState.h"
#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

constexpr int kRowIconWidth = 18;
constexpr int kRowPadding = 8;

}  // namespace

SettingsSidebarRow::SettingsSidebarRow(SettingsSection section, QWidget* parent)
    : QAbstractButton(parent), section_(section) {
  const QString title = settingsText(sectionTitle(section));
  setText(title);
  setObjectName(QStringLiteral("settings.sidebar.") + settingsText(rawValue(section)));
  setAccessibleName(title);
  setAccessibleDescription(QStringLiteral("Select this settings section"));
  setToolTip(QStringLiteral("Open ") + title + QStringLiteral(" settings"));
  setFocusPolicy(Qt::TabFocus);  // a click selects without taking the focus
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsSidebarRow::setSelected(bool selected) {
  // An unchanged value causes no repaint, so the owner may set every row on each change.
  if (selected != selected_) {
    selected_ = selected;
    update();
  }
}

QSize SettingsSidebarRow::sizeHint() const {
  // Three paddings: left of the icon, between icon and title, and right of the title. A title 60
  // pixels wide gives 18 + 24 + 60 = 102.
  return {kRowIconWidth + 3 * kRowPadding + fontMetrics().horizontalAdvance(text()), fontMetrics().height() + 12};
}

void SettingsSidebarRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = palette().color(QPalette::Highlight);
  if (selected_) {
    QColor tint = accent;
    tint.setAlphaF(0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
  }
  if (hasFocus() && keyboardFocus_) {
    painter.setPen(QPen(accent, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel line on whole pixels and keeps it inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
  const QColor iconColor = selected_ ? accent : palette().color(QPalette::PlaceholderText);
  const QRect iconBox(kRowPadding, (height() - kRowIconWidth) / 2, kRowIconWidth, kRowIconWidth);
  SymbolIcons::tinted(sectionSymbolName(section_), iconColor).paint(&painter, iconBox);
  QFont titleFont = font();
  titleFont.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
  painter.setFont(titleFont);
  painter.setPen(palette().color(QPalette::WindowText));
  // The title starts at 18 + 16 = 34, one padding past the icon's right edge.
  const QRect titleBox = rect().adjusted(kRowIconWidth + 2 * kRowPadding, 0, -kRowPadding, 0);
  painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft, text());
}

void SettingsSidebarRow::focusInEvent(QFocusEvent* event) {
  // OtherFocusReason counts as keyboard because the sidebar passes it when an arrow key moves the
  // focus.
  keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                   event->reason() == Qt::OtherFocusReason;
  QAbstractButton::focusInEvent(event);
}

void SettingsSidebarRow::keyPressEvent(QKeyEvent* event) {
  const bool up = event->key() == Qt::Key_Up;
  // With no handler set, or one that returns false, the key falls through to the button's own
  // handling.
  if ((up || event->key() == Qt::Key_Down) && arrowPressed && arrowPressed(up)) {
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

}  // namespace quorrel
