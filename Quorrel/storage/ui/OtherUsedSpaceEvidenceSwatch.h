#pragma once

#include <QWidget>

namespace quorrel {

// The small patterned swatch that stands for other used space wherever it is explained: the
// treemap's unscanned-space tile, 26 × 20, in the dark variant on a dark palette. Hidden from
// accessibility.
class OtherUsedSpaceEvidenceSwatch final : public QWidget {
 public:
  explicit OtherUsedSpaceEvidenceSwatch(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorrel
