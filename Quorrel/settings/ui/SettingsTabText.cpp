/*
 * Builds the text widgets shared by the settings tabs: headings, captions, dividers and rows led
 * by a symbol. Text is converted by settingsText(), and the symbol rows first style their label,
 * then hand it to makeSymbolRow(), which takes the icon's size and colour from it.
 */
#include "Quorrel/settings/ui/SettingsTabText.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QPalette>

#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

// Passes the length along because a string_view need not end in a null character.
QString settingsText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QLabel* makeSettingsHeading(std::string_view text, QWidget* parent) {
  auto* label = new QLabel(settingsText(text), parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 1.45);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setAccessibleName(label->text());
  return label;
}

QLabel* makeSettingsCaption(std::string_view text, QWidget* parent) {
  auto* label = new QLabel(settingsText(text), parent);
  label->setWordWrap(true);
  // Without this QLabel would guess the format, and text that looks like markup would be rendered
  // as rich text.
  label->setTextFormat(Qt::PlainText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
  label->setPalette(palette);
  return label;
}

QFrame* makeSettingsDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

namespace {

// `label` led by `symbol` drawn in the label's own text colour.
QWidget* makeSymbolRow(std::string_view symbol, QLabel* label, QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* icon = new QLabel(row);
  // Font and colour are read once here and fixed in the pixmap, so the caller must finish styling
  // the label first; a font 16 pixels high gives a 16 by 16 icon.
  const int side = label->fontMetrics().height();
  icon->setPixmap(SymbolIcons::tinted(symbol, label->palette().color(QPalette::WindowText)).pixmap(side, side));
  layout->addWidget(icon, 0, Qt::AlignTop);
  layout->addWidget(label, 1);
  row->setAccessibleName(label->text());
  return row;
}

}  // namespace

QWidget* makeSettingsSymbolCaption(std::string_view symbol, std::string_view text, QWidget* parent,
                                   const QColor& color) {
  auto* row = new QWidget(parent);
  QLabel* label = makeSettingsCaption(text, row);
  // The default QColor() is invalid, which leaves the caption's secondary colour in place.
  if (color.isValid()) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
  }
  return makeSymbolRow(symbol, label, row);
}

QWidget* makeSettingsSymbolHeading(std::string_view symbol, std::string_view text, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* label = new QLabel(settingsText(text), row);
  QFont font = label->font();
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return makeSymbolRow(symbol, label, row);
}

}  // namespace quorrel
