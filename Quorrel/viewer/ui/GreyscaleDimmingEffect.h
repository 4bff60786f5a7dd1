#pragma once

#include <QGraphicsEffect>

namespace quorrel {

// Draws its widget fully desaturated at a reduced opacity: content that stays on screen but can
// no longer be used (an aborted scan, an unavailable volume).
class GreyscaleDimmingEffect final : public QGraphicsEffect {
 public:
  GreyscaleDimmingEffect(double opacity, QObject* parent);

 protected:
  void draw(QPainter* painter) override;

 private:
  double opacity_;
};

}  // namespace quorrel
