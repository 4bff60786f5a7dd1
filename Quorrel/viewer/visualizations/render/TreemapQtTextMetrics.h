#pragma once

#include <QFont>
#include <QFontMetricsF>

#include <utility>
#include <vector>

#include "Quorrel/viewer/visualizations/TreemapLabelLayout.h"

namespace quorrel {

// The toolkit's measurement of the treemap's fonts: the system font at a pixel size (the sizes
// are device-independent pixels, so point sizes would shift every threshold) and weight.
class TreemapQtTextMetrics final : public TreemapTextMetrics {
 public:
  static QFont font(const TreemapFont& font);

  double width(std::string_view text, const TreemapFont& font) const override;
  double height(std::string_view text, const TreemapFont& font) const override;

 private:
  const QFontMetricsF& metrics(const TreemapFont& font) const;

  // A paint uses three or four fonts; building metrics once each keeps 250 labels cheap.
  mutable std::vector<std::pair<TreemapFont, QFontMetricsF>> metrics_;
};

}  // namespace quorrel
