/*
 * Chooses which tiles carry text and computes the rectangles and shortened strings to draw.
 * labels() takes its leaves from labelledLeaves and passes each to label(), which tries the
 * two-line capacity form for the synthetic tiles and otherwise fits the name on one line. Both
 * forms shorten their text through fittedLabel. Text sizes come from the metrics given at
 * construction, which are held by reference and must outlive this object. The unscanned tile is
 * split first, so its text stays above the strip along its bottom edge.
 */
#include "Quorrel/viewer/visualizations/TreemapLabelLayout.h"

#include <algorithm>
#include <cmath>

#include "Quorrel/layout/TreemapLayoutEngine.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using LabelRect = TreemapLabelLayout::Rect;

constexpr std::string_view kLineHeightSample = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

LabelRect labelRectOf(const LayoutRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// A tile smaller than twice the inset gets a negative size, which hasArea rejects: a width of 6
// with an inset of 4 becomes -2.
LabelRect insetLabelRect(const LabelRect& rect, double by) {
  return {rect.x + by, rect.y + by, rect.width - 2 * by, rect.height - 2 * by};
}

bool hasArea(const LabelRect& rect) { return rect.width > 0 && rect.height > 0; }

// The finite test is needed beside the sign test, because infinity is greater than zero and would
// otherwise pass.
double sanitizedPositive(double stored, double fallback) {
  return std::isfinite(stored) && stored > 0 ? stored : fallback;
}

}  // namespace

double TreemapLabelLayout::sanitizedMinimumWidth(double stored) { return sanitizedPositive(stored, kDefaultMinimumWidth); }

double TreemapLabelLayout::sanitizedFontSize(double stored) { return sanitizedPositive(stored, kDefaultFontSize); }

std::vector<std::size_t> TreemapLabelLayout::labelledLeaves(std::span<const Leaf> leaves,
                                                            const TreemapInteractionIndex* index, double minimumWidth) {
  std::vector<std::size_t> chosen;
  // With an index, neither minimumWidth nor the label cap is applied here; its order and count are
  // taken as they are.
  if (index != nullptr) {
    for (const std::size_t at : index->labelLeafIndices()) {
      // labels() subscripts the leaves with these values unchecked, so the bound has to be
      // enforced here.
      if (at < leaves.size()) {
        chosen.push_back(at);
      }
    }
    return chosen;
  }
  // The cap counts chosen tiles, not tiles looked at, so small leaves early in the list use up
  // none of it.
  for (std::size_t at = 0; at < leaves.size() && chosen.size() < kMaximumLabels; ++at) {
    if (leaves[at].rect.width >= minimumWidth && leaves[at].rect.height >= kMinimumLabelHeight) {
      chosen.push_back(at);
    }
  }
  return chosen;
}

std::vector<TreemapLabelLayout::Label> TreemapLabelLayout::labels(std::span<const Leaf> leaves,
                                                                  const TreemapInteractionIndex* index,
                                                                  double minimumWidth) const {
  std::vector<Label> result;
  for (const std::size_t at : labelledLeaves(leaves, index, minimumWidth)) {
    if (auto drawn = label(at, leaves[at])) {
      result.push_back(std::move(*drawn));
    }
  }
  return result;
}

std::optional<TreemapLabelLayout::Label> TreemapLabelLayout::label(std::size_t leafIndex, const Leaf& leaf) const {
  const bool unscanned = TreemapLayoutEngine::isUnscannedSpacePath(leaf.path);
  // The unscanned tile's area comes back empty when too little room is left above its strip, and
  // the area test below then drops the label.
  const LabelRect rect = unscanned ? unscannedTileLayout(labelRectOf(leaf.rect)).first
                                   : insetLabelRect(labelRectOf(leaf.rect), kLabelInset);
  if (!hasArea(rect)) {
    return std::nullopt;
  }
  // A capacity tile whose area is too low for the two-line form, or whose name does not fit in
  // that form's font, falls through to the ordinary label in the label font.
  if (unscanned || TreemapLayoutEngine::isFreeSpacePath(leaf.path)) {
    if (auto capacity = capacityLabel(leaf, rect)) {
      return Label{leafIndex, rect, {}, std::move(capacity)};
    }
  }
  auto text = fittedLabel(displayedName(leaf.name.view()), labelFont_, rect.width);
  if (!text || text->empty()) {
    return std::nullopt;
  }
  return Label{leafIndex, rect, std::move(*text), std::nullopt};
}

std::optional<std::string> TreemapLabelLayout::fittedLabel(std::string_view text, const TreemapFont& font,
                                                           double width) const {
  // The negated comparison refuses a NaN width as well as zero and negative ones.
  if (!(width > 0) || text.empty()) {
    return std::nullopt;
  }
  if (metrics_.width(text, font) <= width) {
    return std::string(text);
  }
  // Past this check the ellipsis alone is known to fit, which makes a best of 0 a valid result of
  // the search below.
  if (metrics_.width(kEllipsis, font) > width) {
    return std::nullopt;
  }
  // Cutting only at grapheme ends keeps multi-byte characters and combining sequences whole.
  const std::vector<std::size_t> ends = graphemeEnds(text);
  const auto shortened = [&](std::size_t count) {
    return std::string(text.substr(0, count == 0 ? 0 : ends[count - 1])) + std::string(kEllipsis);
  };
  // Binary search for the largest character count that fits together with the ellipsis, taking
  // width to grow with the count. With five characters and an ellipsis of 10 each and a width of
  // 35, a count of 2 measures 30 and fits, then 4 measures 50 and 3 measures 40, so best stays 2.
  // The bounds are signed because middle - 1 would wrap at a middle of 0.
  std::int64_t low = 0;
  std::int64_t high = static_cast<std::int64_t>(ends.size());
  std::size_t best = 0;
  while (low <= high) {
    const std::int64_t middle = (low + high) / 2;
    if (metrics_.width(shortened(static_cast<std::size_t>(middle)), font) <= width) {
      best = static_cast<std::size_t>(middle);
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return shortened(best);
}

// Measures a fixed sample instead of the label's own text, so the line height depends on the font
// alone and labels do not shift with their letters.
double TreemapLabelLayout::lineHeight(const TreemapFont& font) const {
  return std::ceil(metrics_.height(kLineHeightSample, font));
}

std::optional<TreemapLabelLayout::CapacityLabel> TreemapLabelLayout::capacityLabel(const Leaf& leaf,
                                                                                   const Rect& rect) const {
  if (!(rect.width > 0) || !(rect.height >= kMinimumCapacityLabelHeight)) {
    return std::nullopt;
  }
  auto name = fittedLabel(displayedName(leaf.name.view()), kCapacityNameFont, rect.width);
  if (!name) {
    return std::nullopt;
  }
  const double nameLine = lineHeight(kCapacityNameFont);
  const double detailLine = lineHeight(kCapacityDetailFont);
  // The name line is clipped to the area: a 14-point line in an area 12 high gets a rect 12 high.
  CapacityLabel result{std::move(*name), std::nullopt, {rect.x, rect.y, rect.width, std::min(nameLine, rect.height)},
                       std::nullopt};
  // The detail needs both full lines and a gap of 1. With lines of 14 and 13 the least height is
  // 28: the name ends at 14, the detail starts at 15, and 28 - 14 - 1 leaves exactly 13.
  if (rect.height >= nameLine + 1 + detailLine) {
    const Rect detailRect{rect.x, result.nameRect.maxY() + 1, rect.width,
                          std::min(std::max(rect.maxY() - result.nameRect.maxY() - 1, 0.0), detailLine)};
    if (detailRect.height > 0) {
      auto detail = fittedLabel(formatFileByteCount(leaf.currentSize), kCapacityDetailFont, rect.width);
      if (detail && !detail->empty()) {
        result.detail = std::move(detail);
        result.detailRect = detailRect;
      }
    }
  }
  return result;
}

// The caption's height is rounded up before the fixed 28 is added, so a caption 12.3 high gives a
// strip of 41.
double TreemapLabelLayout::explainStripHeight() const {
  return std::ceil(metrics_.height("Details", captionFont_)) + 12 + 16;
}

std::pair<TreemapLabelLayout::Rect, TreemapLabelLayout::Rect> TreemapLabelLayout::unscannedTileLayout(
    const Rect& tile) const {
  // On a tile lower than the strip, the strip shrinks to the tile's height; negative sizes are
  // clamped to zero.
  const double stripHeight = std::min(explainStripHeight(), std::max(tile.height, 0.0));
  const Rect strip{tile.x, tile.maxY() - stripHeight, std::max(tile.width, 0.0), stripHeight};
  const Rect inner = insetLabelRect(tile, kLabelInset);
  if (hasArea(inner)) {
    // The label area runs from the inset top to one inset above the strip. With a strip of 41, a
    // tile 100 high leaves 59 - 4 - 4 = 51, while one 60 high leaves 11, below the minimum of 12,
    // and gets no label area.
    const double available = std::max(strip.y - kLabelInset - inner.y, 0.0);
    if (available >= kMinimumCapacityLabelHeight) {
      // This is the same sum capacityLabel tests before adding its detail line, so the two must
      // change together.
      const double wanted = lineHeight(kCapacityNameFont) + 1 + lineHeight(kCapacityDetailFont);
      return {Rect{inner.x, inner.y, inner.width, std::min(available, wanted)}, strip};
    }
  }
  return {Rect{}, strip};
}

// Ratio by which the caption font is wider than the reference font; explainChipForm stretches its
// thresholds by it. A reference width of zero gives 1 instead of a division by zero.
double TreemapLabelLayout::explainLabelScale() const {
  const double reference = metrics_.width("Explain this space", kExplainReferenceFont);
  return reference == 0 ? 1 : metrics_.width("Explain this space", captionFont_) / reference;
}

TreemapLabelLayout::ExplainChipForm TreemapLabelLayout::explainChipForm(double tileWidth) const {
  const double scale = explainLabelScale();
  // At a scale of 1.5 the thresholds become 285 and 144, so a tile 200 wide gets the details form.
  if (tileWidth >= 190 * scale) {
    return ExplainChipForm::titled;
  }
  return tileWidth >= 96 * scale ? ExplainChipForm::details : ExplainChipForm::symbolOnly;
}

std::optional<LayoutRect> treemapUnscannedTileRect(bool scanComplete,
                                                   std::span<const TreemapLayoutSnapshot::LaidOutLeaf> leaves) {
  if (!scanComplete) {
    return std::nullopt;
  }
  // The first matching leaf decides, and its whole rect is returned, not just the strip.
  for (const auto& leaf : leaves) {
    if (TreemapLayoutEngine::isUnscannedSpacePath(leaf.path)) {
      return leaf.rect;
    }
  }
  return std::nullopt;
}

}  // namespace quorrel
