/*
 * Derives its looks from the font or palette at hand instead of fixed values, so they suit light
 * and dark themes; a widget's palette is read once, when it is built.
 */
#include "Quorrel/analysiswindows/ui/DuplicateWindowStyle.h"

#include <QLabel>
#include <QWidget>

namespace quorrel {

QString dupText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFont dupFont(const QFont& base, double scale, QFont::Weight weight) {
  QFont font = base;
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  return font;
}

QLabel* dupSecondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QPalette palette = label->palette();
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(0.6F);
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  return label;
}

QWidget* dupTintedBar(QWidget* parent) {
  auto* bar = new QWidget(parent);
  // A plain child widget paints its Window colour only with this on, so the tint set below depends
  // on it.
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  QColor tint = palette.color(QPalette::Base);
  tint.setAlphaF(0.45F);
  palette.setColor(QPalette::Window, tint);
  bar->setPalette(palette);
  return bar;
}

}  // namespace quorrel
