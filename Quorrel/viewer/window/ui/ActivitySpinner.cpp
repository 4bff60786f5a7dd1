/*
 * Draws a ring of fading spokes and advances it one spoke every 80 ms, so a full turn takes 960
 * ms. The timer runs between the show and hide events, so a hidden spinner causes no repaints.
 */
#include "Quorrel/viewer/window/ui/ActivitySpinner.h"

#include <QPainter>

namespace quorrel {
namespace {
constexpr int kSpinnerSpokes = 12;
}  // namespace

ActivitySpinner::ActivitySpinner(int side, QWidget* parent) : QWidget(parent), side_(side) {
  setFixedSize(side, side);
  timer_.setInterval(80);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpinnerSpokes;
    update();
  });
}

void ActivitySpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, height() / 2.0);
  const double radius = std::min(width(), height()) / 2.0;
  QColor color = palette().color(QPalette::WindowText);
  for (int spoke = 0; spoke < kSpinnerSpokes; ++spoke) {
    // Adding the spoke count keeps the remainder from going negative: step 2 and spoke 3 give 11,
    // an alpha of about 0.31, while age 0 is opaque.
    const int age = (step_ - spoke + kSpinnerSpokes) % kSpinnerSpokes;
    color.setAlphaF(1.0F - 0.75F * static_cast<float>(age) / kSpinnerSpokes);
    painter.setPen(QPen(color, std::max(1.2, radius / 4), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
    painter.rotate(360.0 / kSpinnerSpokes);
  }
}

void ActivitySpinner::showEvent(QShowEvent*) { timer_.start(); }

void ActivitySpinner::hideEvent(QHideEvent*) { timer_.stop(); }

}  // namespace quorrel
