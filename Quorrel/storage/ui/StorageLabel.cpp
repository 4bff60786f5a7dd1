#include "Quorrel/storage/ui/StorageLabel.h"

#include <QLabel>

namespace quorrel {

QLabel* storageLabel(const QString& text, double scale, QFont::Weight weight, bool secondary, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  label->setFont(font);
  label->setWordWrap(true);
  if (secondary) {
    QPalette colors = label->palette();
    QColor color = colors.color(QPalette::WindowText);
    color.setAlphaF(0.62F);
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
  }
  return label;
}

}  // namespace quorrel
