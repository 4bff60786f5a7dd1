#pragma once

#include <QGraphicsEffect>

namespace quorrel {

// Draws its widget fully desaturated: half of how content that stays on screen but can no
// longer be used (an aborted scan, an unavailable volume) looks; a veil over it does the fading.
class GreyscaleEffect final : public QGraphicsEffect {
 public:
  explicit GreyscaleEffect(QObject* parent) : QGraphicsEffect(parent) {}

 protected:
  void draw(QPainter* painter) override;
};

}  // namespace quorrel
