#pragma once

#include <QAbstractButton>

#include "Quorrel/viewer/visualizations/TreemapLabelLayout.h"

namespace quorrel {

// The "Explain this space" control over the other-used-space tile: a button as large as the tile
// (so it takes that tile's clicks) that draws its chip 8 points from the bottom-right corner,
// titled, shortened to "Details" or the symbol alone as the tile narrows.
class TreemapExplainControl final : public QAbstractButton {
 public:
  explicit TreemapExplainControl(QWidget* parent);

  void setForm(TreemapLabelLayout::ExplainChipForm form);
  TreemapLabelLayout::ExplainChipForm form() const { return form_; }
  // The chip's rect within the control.
  QRectF chipRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title() const;

  TreemapLabelLayout::ExplainChipForm form_ = TreemapLabelLayout::ExplainChipForm::titled;
};

}  // namespace quorrel
