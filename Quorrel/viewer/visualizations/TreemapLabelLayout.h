#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/layout/TreemapInteractionIndex.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"

namespace quorrel {

// A system font at a size in device-independent pixels (points) and a weight.
struct TreemapFont {
  enum class Weight { regular, medium, semibold };
  double pixelSize = 10;
  Weight weight = Weight::regular;

  friend bool operator==(const TreemapFont&, const TreemapFont&) = default;
};

// Measures one line of text in a font; the view passes the toolkit's metrics, tests fixed ones.
class TreemapTextMetrics {
 public:
  virtual ~TreemapTextMetrics() = default;
  virtual double width(std::string_view text, const TreemapFont& font) const = 0;
  virtual double height(std::string_view text, const TreemapFont& font) const = 0;
};

// What the treemap writes over its picture: which tiles get a label, each label shortened to its
// tile, and the two-line labels of the free-space and other-used-space tiles with the room left
// for the "Explain" chip. Pure functions of the tiles, the settings and the metrics.
class TreemapLabelLayout {
 public:
  using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;

  static constexpr std::size_t kMaximumLabels = 250;
  static constexpr double kMinimumLabelHeight = 24;
  static constexpr double kLabelInset = 4;
  static constexpr double kMinimumCapacityLabelHeight = 12;
  static constexpr double kDefaultMinimumWidth = 60;
  static constexpr double kDefaultFontSize = 10;
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  static constexpr TreemapFont kCapacityNameFont{11, TreemapFont::Weight::medium};
  static constexpr TreemapFont kCapacityDetailFont{10, TreemapFont::Weight::regular};
  static constexpr TreemapFont kExplainReferenceFont{10, TreemapFont::Weight::semibold};

  struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
  };

  struct CapacityLabel {
    std::string name;
    std::optional<std::string> detail;
    Rect nameRect;
    std::optional<Rect> detailRect;  // present exactly when `detail` is
    friend bool operator==(const CapacityLabel&, const CapacityLabel&) = default;
  };

  // One label to draw: regular labels are white in the label font, capacity labels two-line.
  struct Label {
    std::size_t leafIndex = 0;
    Rect rect;
    std::string text;                            // regular label; empty for a capacity label
    std::optional<CapacityLabel> capacityLabel;  // capacity label
    friend bool operator==(const Label&, const Label&) = default;
  };

  enum class ExplainChipForm { titled, details, symbolOnly };

  // `labelFont` is the label setting's font; `captionFont` the system caption font (semibold).
  TreemapLabelLayout(const TreemapTextMetrics& metrics, TreemapFont labelFont, TreemapFont captionFont)
      : metrics_(metrics), labelFont_(labelFont), captionFont_(captionFont) {}

  // A stored label width or font size that is not a positive finite number reads as its default.
  static double sanitizedMinimumWidth(double stored);
  static double sanitizedFontSize(double stored);

  // The leaves that get a label: the index's list (indices out of range skipped), or without an
  // index the first 250 leaves at least `minimumWidth` wide and 24 high.
  static std::vector<std::size_t> labelledLeaves(std::span<const Leaf> leaves, const TreemapInteractionIndex* index,
                                                 double minimumWidth);
  // The labels of those leaves, in drawing order; tiles too small for any text are left out.
  std::vector<Label> labels(std::span<const Leaf> leaves, const TreemapInteractionIndex* index,
                            double minimumWidth) const;
  // The label of one chosen leaf: two-line for a capacity tile with room, else its shortened
  // name; none when no text fits.
  std::optional<Label> label(std::size_t leafIndex, const Leaf& leaf) const;

  // `text` shortened by whole characters with "…" to fit `width`, or none when not even "…" fits.
  std::optional<std::string> fittedLabel(std::string_view text, const TreemapFont& font, double width) const;
  double lineHeight(const TreemapFont& font) const;
  std::optional<CapacityLabel> capacityLabel(const Leaf& leaf, const Rect& rect) const;
  double explainStripHeight() const;
  // The label area and the Explain strip along the bottom of the other-used-space tile.
  std::pair<Rect, Rect> unscannedTileLayout(const Rect& tile) const;
  double explainLabelScale() const;
  ExplainChipForm explainChipForm(double tileWidth) const;

 private:
  const TreemapTextMetrics& metrics_;
  TreemapFont labelFont_;
  TreemapFont captionFont_;
};

// The other-used-space tile's rect, where the Explain control goes: only once the scan is complete.
std::optional<LayoutRect> treemapUnscannedTileRect(bool scanComplete, std::span<const TreemapLayoutSnapshot::LaidOutLeaf> leaves);

}  // namespace quorrel
