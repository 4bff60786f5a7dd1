/*
 * Keeps the full text apart from the shown one and cuts it afresh from the full text on each
 * resize, so a widened label regains its letters.
 */
#include "Quorrel/widgets/ui/ElidedLabel.h"

namespace quorrel {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QLabel(parent), mode_(mode) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setWholeText(const QString& text) {
  whole_ = text;
  setToolTip(text);
  setAccessibleName(text);
  elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::elide() { setText(fontMetrics().elidedText(whole_, mode_, width())); }

}  // namespace quorrel
