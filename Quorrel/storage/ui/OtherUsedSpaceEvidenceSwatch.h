#pragma once

#include <QWidget>

class QHBoxLayout;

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

// The layout of a button that ties evidence to other used space, 9 points in and apart: the
// swatch, then `title` over `detail`; the caller adds what trails them.
QHBoxLayout* otherUsedSpaceEvidenceRow(QWidget& button, const QString& title, const QString& detail);

}  // namespace quorrel
