#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace quorrel {

// A rectangle in the caller's units; the treemap works in a top-left-origin drawing space, so
// `y` is the top edge. Layouts never round.
struct LayoutRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// One item to lay out: an identifier and a weight. Negative and not-a-number weights count as 0.
template <typename ID>
struct WeightedItem {
  ID id;
  double weight = 0;
};

template <typename ID>
struct LaidOutRect {
  ID id;
  LayoutRect rect;

  friend bool operator==(const LaidOutRect&, const LaidOutRect&) = default;
};

// The squarified treemap: divides a rectangle among weighted items, each item's area in
// proportion to its weight, growing a row while its worst aspect ratio does not get worse. Every
// input item gets exactly one rectangle, returned in input order; rectangles of positive weights
// do not overlap and together cover the whole. Pure; any thread.
class SquarifiedTreemap {
 public:
  SquarifiedTreemap() = delete;

  // Orders the items itself, largest weight first (equal weights in input order).
  template <typename ID>
  static std::vector<LaidOutRect<ID>> layout(std::span<const WeightedItem<ID>> items, LayoutRect rect) {
    return laidOut(items, rect, Order::largestFirst);
  }

  // Lays the items out in the order given: the treemap engine passes a directory's children
  // already sorted by size. With the same weights in descending order it gives the same
  // rectangles as `layout`.
  template <typename ID>
  static std::vector<LaidOutRect<ID>> squarify(std::span<const WeightedItem<ID>> items, LayoutRect rect) {
    return laidOut(items, rect, Order::asGiven);
  }

  enum class Order { largestFirst, asGiven };

  // The layout itself: reads `count` weights through `weightAt` and hands each item's rectangle,
  // by input position, to `place`, so that callers fill their own result without a copy.
  static void layOut(std::size_t count, const std::function<double(std::size_t)>& weightAt, LayoutRect rect,
                     Order order, const std::function<void(std::size_t, const LayoutRect&)>& place);

 private:
  template <typename ID>
  static std::vector<LaidOutRect<ID>> laidOut(std::span<const WeightedItem<ID>> items, LayoutRect rect, Order order) {
    std::vector<LaidOutRect<ID>> result;
    result.reserve(items.size());
    for (const auto& item : items) {
      result.push_back({item.id, {}});
    }
    layOut(
        items.size(), [items](std::size_t index) { return items[index].weight; }, rect, order,
        [&result](std::size_t index, const LayoutRect& placed) { result[index].rect = placed; });
    return result;
  }
};

}  // namespace quorrel
