#include "Quorrel/layout/SquarifiedTreemap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/index/tree/Instrumentation.h"

namespace quorrel {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A weight as the layout counts it: negative and not-a-number weights are 0, and so are infinite
// ones, which would leave no area for any other item and make every area not-a-number.
double clampedWeight(double weight) { return weight >= 0 && weight < kInfinity ? weight : 0.0; }

// A side as the layout counts it: a negative or not-a-number side is empty.
double clampedSide(double side) { return side > 0 ? side : 0.0; }

// One item in the walk: its clamped weight, and once scaled its area, and its input position.
struct Tile {
  double area = 0;
  std::size_t index = 0;
};

// The tiles with their clamped weights, in input order, and the weights' total, added in input
// order. Finite weights whose sum overflows are first divided by the largest, which keeps their
// proportions.
std::vector<Tile> clampedTiles(std::size_t count, const std::function<double(std::size_t)>& weightAt,
                               double& total) {
  std::vector<Tile> tiles;
  tiles.reserve(count);
  total = 0;
  double largest = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const double weight = clampedWeight(weightAt(index));
    tiles.push_back({weight, index});
    total += weight;
    largest = std::max(largest, weight);
  }
  if (total == kInfinity) {
    total = 0;
    for (Tile& tile : tiles) {
      tile.area /= largest;
      total += tile.area;
    }
  }
  return tiles;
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
  RowWalk(LayoutRect remaining, const std::function<void(std::size_t, const LayoutRect&)>& place)
      : remaining_(remaining), place_(place) {}

  // Lays out the row of `tiles` and shrinks the remaining rectangle. The row runs along the
  // remaining rectangle's shorter side.
  void place(std::span<const Tile> tiles) {
    double sum = 0;
    for (const Tile& tile : tiles) {
      sum += tile.area;
    }
    LayoutRect& r = remaining_;
    if (r.width >= r.height) {
      const double thickness = r.height > 0 ? sum / r.height : 0.0;
      double y = r.y;
      for (const Tile& tile : tiles) {
        const double length = thickness > 0 ? tile.area / thickness : 0.0;
        place_(tile.index, {r.x, y, thickness, length});
        y += length;
      }
      r = {r.x + thickness, r.y, std::max(r.width - thickness, 0.0), r.height};
    } else {
      const double thickness = r.width > 0 ? sum / r.width : 0.0;
      double x = r.x;
      for (const Tile& tile : tiles) {
        const double length = thickness > 0 ? tile.area / thickness : 0.0;
        place_(tile.index, {x, r.y, length, thickness});
        x += length;
      }
      r = {r.x, r.y + thickness, r.width, std::max(r.height - thickness, 0.0)};
    }
  }

  double shorterSide() const { return remaining_.height < remaining_.width ? remaining_.height : remaining_.width; }

 private:
  LayoutRect remaining_;
  const std::function<void(std::size_t, const LayoutRect&)>& place_;
};

void squarifiedLayout(std::size_t n, const std::function<double(std::size_t)>& weightAt, LayoutRect rect,
                      SquarifiedTreemap::Order order, const std::function<void(std::size_t, const LayoutRect&)>& place) {
  if (n == 1) {
    place(0, rect);
    return;
  }
  rect.width = clampedSide(rect.width);
  rect.height = clampedSide(rect.height);
  double total = 0;
  std::vector<Tile> tiles = clampedTiles(n, weightAt, total);
  if (!(total > 0)) {
    for (std::size_t index = 0; index < n; ++index) {
      place(index, {rect.x, rect.y, 0, 0});
    }
    return;
  }
  if (order == SquarifiedTreemap::Order::largestFirst) {
    // Largest first, equal weights in input order: the position breaks ties, so this unstable
    // sort of contiguous tiles gives the stable order.
    std::ranges::sort(tiles, [](const Tile& a, const Tile& b) {
      return a.area > b.area || (a.area == b.area && a.index < b.index);
    });
  }
  const double scale = (rect.width * rect.height) / total;
  for (Tile& tile : tiles) {
    tile.area = scale * tile.area;
  }

  RowWalk walk(rect, place);
  // The row is always a run of the ordered tiles: [rowStart, i). Its worst ratio is kept from the
  // step that grew it, computed for the same side, as the side changes only when a row is laid.
  std::size_t rowStart = 0;
  RowFigures row;
  std::optional<double> rowWorst;
  const auto layRow = [&](std::size_t end) {
    walk.place(std::span<const Tile>(tiles).subspan(rowStart, end - rowStart));
    rowStart = end;
    row = {};
    rowWorst.reset();
  };
  for (std::size_t i = 0; i < n;) {
    const double side = walk.shorterSide();
    const RowFigures grown = row.adding(tiles[i].area);
    if (i == rowStart || !(side > 0)) {
      row = grown;
      rowWorst.reset();
      ++i;
      continue;
    }
    const double current = rowWorst ? *rowWorst : row.worstRatio(side, kInfinity);
    const double worst = grown.worstRatio(side, 0.0);
    if (worst != 0 ? worst <= current : current == kInfinity) {
      row = grown;
      rowWorst = worst != 0 ? worst : kInfinity;  // 0 only when no area is positive
      ++i;
    } else {
      layRow(i);  // tile i is taken up again and starts the next row
    }
  }
  if (rowStart < n) {
    layRow(n);
  }
}

}  // namespace

void SquarifiedTreemap::layOut(std::size_t count, const std::function<double(std::size_t)>& weightAt, LayoutRect rect,
                               Order order, const std::function<void(std::size_t, const LayoutRect&)>& place) {
  Instrumentation::span("layout.treemap", [&] { squarifiedLayout(count, weightAt, rect, order, place); });
}

}  // namespace quorrel
