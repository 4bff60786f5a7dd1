#pragma once

#include <QWidget>

namespace quorrel {

// A small sample of the diagonal stripes that mark AI-model storage in the treemap, shown beside
// the setting that adds them: a faint rounded tile with stripes rising to the right inside it.
// Decorative: it reads no setting and says nothing to a screen reader.
class AIModelPatternSwatch : public QWidget {
 public:
  static constexpr int preferredWidth = 34;
  static constexpr int preferredHeight = 18;
  static constexpr double stripeSpacing = 7;

  explicit AIModelPatternSwatch(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {preferredWidth, preferredHeight}; }

  // Where the stripes start along the top edge for a tile `width` by `height`: every 7 points from
  // -height while not past the width, so that the first covers the top-left corner.
  static std::vector<double> stripeStarts(double width, double height);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorrel
