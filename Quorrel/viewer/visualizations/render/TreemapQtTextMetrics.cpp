/*
 * Builds Qt fonts from the treemap's font descriptions and measures text with them.
 */
#include "Quorrel/viewer/visualizations/render/TreemapQtTextMetrics.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>

namespace quorrel {

QFont TreemapQtTextMetrics::font(const TreemapFont& font) {
  QFont result = QGuiApplication::font();
  // Qt takes whole pixel sizes above zero: 10.5 rounds to 11, and 0.3 rounds to 0 and is raised to
  // 1.
  result.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize))));
  switch (font.weight) {
    case TreemapFont::Weight::regular:
      result.setWeight(QFont::Normal);
      break;
    case TreemapFont::Weight::medium:
      result.setWeight(QFont::Medium);
      break;
    case TreemapFont::Weight::semibold:
      result.setWeight(QFont::DemiBold);
      break;
  }
  return result;
}

// The reference points into metrics_, and adding another font may move the elements, so use it
// before the next call. Const calls change this cache without a lock, which ties an instance to
// one thread at a time.
const QFontMetricsF& TreemapQtTextMetrics::metrics(const TreemapFont& font) const {
  for (const auto& [key, measured] : metrics_) {
    if (key == font) {
      return measured;
    }
  }
  return metrics_.emplace_back(font, QFontMetricsF(TreemapQtTextMetrics::font(font))).second;
}

double TreemapQtTextMetrics::width(std::string_view text, const TreemapFont& font) const {
  return metrics(font).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

double TreemapQtTextMetrics::height(std::string_view text, const TreemapFont& font) const {
  return metrics(font).boundingRect(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))
      .height();
}

}  // namespace quorrel
