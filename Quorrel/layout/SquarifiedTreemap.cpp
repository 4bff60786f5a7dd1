#include "Quorrel/layout/SquarifiedTreemap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "core/index/tree/Instrumentation.h"

namespace quorrel {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A weight as the layout counts it: negative and not-a-number weights are 0, and so are infinite
// ones, which would leave no area for any other item and make every area not-a-number.
double clampedWeight(double weight) { return weight >= 0 && weight < kInfinity ? weight : 0.0; }

// A side as the layout counts it: a negative or not-a-number side is empty.
double clampedSide(double side) { return side > 0 ? side : 0.0; }

// The clamped weights and their total, added in input order. Finite weights whose sum overflows
// are first divided by the largest, which keeps their proportions.
std::vector<double> clampedWeights(std::span<const double> weights, double& total) {
  std::vector<double> clamped(weights.size());
  std::ranges::transform(weights, clamped.begin(), clampedWeight);
  total = std::accumulate(clamped.begin(), clamped.end(), 0.0);
  if (total == kInfinity) {
    const double largest = *std::ranges::max_element(clamped);
    std::ranges::transform(clamped, clamped.begin(), [largest](double w) { return w / largest; });
    total = std::accumulate(clamped.begin(), clamped.end(), 0.0);
  }
  return clamped;
}

// The running figures of the row being built: the sum of its areas, in order, and its smallest and
// largest positive area. The worst aspect ratio of a row is that of its smallest or its largest
// tile (a tile's ratio falls and then rises with its area), so two ratios give the row's worst
// exactly as a scan of every tile would, and each step costs the same however long the row is.
struct RowFigures {
  double sum = 0;
  double smallest = 0;  // 0 while no area is positive
  double largest = 0;

  RowFigures adding(double area) const {
    RowFigures grown{sum + area, smallest, largest};
    if (area > 0) {
      grown.smallest = smallest > 0 ? std::min(smallest, area) : area;
      grown.largest = std::max(largest, area);
    }
    return grown;
  }

  // The worst ratio of the row laid along a side of length `side`; `none` when no area is positive.
  double worstRatio(double side, double none) const {
    if (!(sum > 0) || !(largest > 0)) {
      return none;
    }
    const double thickness = sum / side;
    const auto ratio = [thickness](double area) {
      const double length = area / thickness;
      return std::max(length / thickness, thickness / length);
    };
    return std::max(ratio(smallest), ratio(largest));
  }
};

class RowWalk {
 public:
  RowWalk(LayoutRect remaining, std::vector<LayoutRect>& placed) : remaining_(remaining), placed_(placed) {}

  // Lays out the row of `areas`, whose records sit at `slots` of the result, and shrinks the
  // remaining rectangle. The row runs along the remaining rectangle's shorter side.
  void place(std::span<const double> areas, std::span<const std::size_t> slots) {
    const double sum = std::accumulate(areas.begin(), areas.end(), 0.0);
    LayoutRect& r = remaining_;
    if (r.width >= r.height) {
      const double thickness = r.height > 0 ? sum / r.height : 0.0;
      double y = r.y;
      for (std::size_t k = 0; k < areas.size(); ++k) {
        const double length = thickness > 0 ? areas[k] / thickness : 0.0;
        placed_[slots[k]] = {r.x, y, thickness, length};
        y += length;
      }
      r = {r.x + thickness, r.y, std::max(r.width - thickness, 0.0), r.height};
    } else {
      const double thickness = r.width > 0 ? sum / r.width : 0.0;
      double x = r.x;
      for (std::size_t k = 0; k < areas.size(); ++k) {
        const double length = thickness > 0 ? areas[k] / thickness : 0.0;
        placed_[slots[k]] = {x, r.y, length, thickness};
        x += length;
      }
      r = {r.x, r.y + thickness, r.width, std::max(r.height - thickness, 0.0)};
    }
  }

  double shorterSide() const { return remaining_.height < remaining_.width ? remaining_.height : remaining_.width; }

 private:
  LayoutRect remaining_;
  std::vector<LayoutRect>& placed_;
};

std::vector<LayoutRect> squarifiedRects(std::span<const double> weights, LayoutRect rect,
                                        SquarifiedTreemap::Order order) {
  const std::size_t n = weights.size();
  if (n == 0) {
    return {};
  }
  if (n == 1) {
    return {rect};
  }
  rect.width = clampedSide(rect.width);
  rect.height = clampedSide(rect.height);
  double total = 0;
  const std::vector<double> clamped = clampedWeights(weights, total);
  if (!(total > 0)) {
    return std::vector<LayoutRect>(n, LayoutRect{rect.x, rect.y, 0, 0});
  }

  std::vector<std::size_t> ordered(n);
  std::iota(ordered.begin(), ordered.end(), std::size_t{0});
  if (order == SquarifiedTreemap::Order::largestFirst) {
    std::ranges::stable_sort(ordered, [&](std::size_t a, std::size_t b) { return clamped[a] > clamped[b]; });
  }
  const double scale = (rect.width * rect.height) / total;
  std::vector<double> areas(n);
  for (std::size_t k = 0; k < n; ++k) {
    areas[k] = scale * clamped[ordered[k]];
  }

  std::vector<LayoutRect> placed(n);
  RowWalk walk(rect, placed);
  // The row is always a run of the ordered list: [rowStart, i).
  std::size_t rowStart = 0;
  RowFigures row;
  const auto layRow = [&](std::size_t end) {
    walk.place(std::span<const double>(areas).subspan(rowStart, end - rowStart),
               std::span<const std::size_t>(ordered).subspan(rowStart, end - rowStart));
    rowStart = end;
    row = {};
  };
  for (std::size_t i = 0; i < n;) {
    const double side = walk.shorterSide();
    const RowFigures grown = row.adding(areas[i]);
    bool joins = i == rowStart || !(side > 0);
    if (!joins) {
      const double current = row.worstRatio(side, kInfinity);
      const double worst = grown.worstRatio(side, 0.0);
      joins = worst != 0 ? worst <= current : current == kInfinity;
    }
    if (joins) {
      row = grown;
      ++i;
    } else {
      layRow(i);  // record i is taken up again and starts the next row
    }
  }
  if (rowStart < n) {
    layRow(n);
  }
  return placed;
}

}  // namespace

std::vector<LayoutRect> SquarifiedTreemap::rects(std::span<const double> weights, LayoutRect rect, Order order) {
  return Instrumentation::span("layout.treemap", [&] { return squarifiedRects(weights, rect, order); });
}

}  // namespace quorrel
