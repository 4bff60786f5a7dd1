/*
 * Makes the small building blocks of the storage page: text labels, symbol cells and disclosure
 * titles. Each widget is created as a child of the given parent, which then owns it, and is
 * returned for the caller to put in a layout.
 */
#include "Quorrel/storage/ui/StorageLabel.h"

#include <QLabel>
#include <QToolButton>

#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

QLabel* storageLabel(const QString& text, double scale, QFont::Weight weight, bool secondary, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  // Relative to the font the label starts with, which has to be sized in points: Qt reports -1 as
  // the point size of a font set in pixels.
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  label->setFont(font);
  label->setWordWrap(true);
  label->setForegroundRole(QPalette::WindowText);  // also inside buttons, which would lend it their text colour
  if (secondary) {
    QPalette colors = label->palette();
    QColor color = colors.color(QPalette::WindowText);
    // Fading the text colour, rather than picking a grey, keeps it readable on light and dark
    // palettes alike.
    color.setAlphaF(0.62F);
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
  }
  return label;
}

QLabel* storageSelectableLabel(const QString& text, double scale, QFont::Weight weight, bool secondary,
                               QWidget* parent) {
  QLabel* label = storageLabel(text, scale, weight, secondary, parent);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QLabel* storageSymbolLabel(std::string_view symbol, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(SymbolIcons::tinted(symbol, color).pixmap(18, 18));
  // A fixed width keeps the texts beside a column of symbols aligned.
  label->setFixedWidth(18);
  label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  return label;
}

QToolButton* storageDisclosureToggle(const QString& title, QFont::Weight weight, QWidget* parent) {
  auto* toggle = new QToolButton(parent);
  toggle->setText(title);
  toggle->setArrowType(Qt::RightArrow);
  toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle->setAutoRaise(true);
  toggle->setCheckable(true);
  QFont font = toggle->font();
  font.setWeight(weight);
  toggle->setFont(font);
  // The toggle is also the connection's context, so the captured pointer cannot outlive it.
  QObject::connect(toggle, &QToolButton::toggled, toggle,
                   [toggle](bool expanded) { toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow); });
  return toggle;
}

QString storageText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace quorrel
