#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "Quorrel/layout/LayoutTree.h"
#include "Quorrel/layout/SquarifiedTreemap.h"
#include "core/index/tree/Instrumentation.h"

namespace quorrel {

// A point in the top-left-origin drawing space of the layouts (y grows downward).
struct LayoutPoint {
  double x = 0;
  double y = 0;
};

template <typename ID>
struct SunburstNode {
  ID id;
  double weight = 0;  // negative or not a number counts as 0 among siblings
  std::vector<SunburstNode> children;
};

// One ring segment. Angles run in radians from the right of the centre toward +y, so on a y-down
// screen they grow clockwise; radii are in the layout rectangle's units. Slices carry no centre.
template <typename ID>
struct SunburstSlice {
  ID id;
  double startAngle = 0;
  double endAngle = 0;  // never less than startAngle
  std::int64_t ringDepth = 0;
  double innerRadius = 0;
  double outerRadius = 0;

  friend bool operator==(const SunburstSlice&, const SunburstSlice&) = default;
};

// The sunburst's placement over weighted trees and the slice under a point. Pure; any thread.
class SunburstLayout {
 public:
  SunburstLayout() = delete;

  static constexpr double kFullCircle = 2 * std::numbers::pi;

  // One slice per node in pre-order: the root a disc over 0 to 2 pi, every level one ring of equal
  // thickness, the deepest ending on the largest circle that fits `rect` (its origin plays no part).
  template <typename ID>
  static std::vector<SunburstSlice<ID>> layout(const SunburstNode<ID>& root, const LayoutRect& rect) {
    return Instrumentation::span("layout.sunburst", [&] {
      const double thickness = ringThickness(layoutTreeDepth(root), rect);
      std::vector<SunburstSlice<ID>> slices;
      slices.reserve(layoutTreeNodeCount(root));
      place(root.id, std::span<const SunburstNode<ID>>(root.children), 0, slices, 0.0, kFullCircle, thickness);
      return slices;
    });
  }

  static double ringThickness(std::size_t treeDepth, const LayoutRect& rect) {
    return std::min(rect.width, rect.height) * 0.5 / static_cast<double>(treeDepth + 1);
  }

  // Appends the slice of the node `id` with `children` at ring `ring` over `start` to `end`, then
  // its subtree's. Children share the arc by clamped weight (equally when none weighs anything);
  // the last child ends exactly at `end` so no gap opens.
  template <typename ID>
  static void place(const ID& id, std::span<const SunburstNode<ID>> children, std::int64_t ring,
                    std::vector<SunburstSlice<ID>>& slices, double start, double end, double thickness) {
    slices.push_back({id, start, end, ring, thickness * static_cast<double>(ring),
                      thickness * static_cast<double>(ring + 1)});
    if (children.empty()) {
      return;
    }
    double sum = 0;
    for (const auto& child : children) {
      sum += clampedWeight(child.weight);
    }
    const double span = end - start;
    const double equalShare = span / static_cast<double>(children.size());
    double cursor = start;
    for (std::size_t index = 0; index < children.size(); ++index) {
      const auto& child = children[index];
      const double share = sum > 0 ? span * (clampedWeight(child.weight) / sum) : equalShare;
      const double childEnd = index + 1 == children.size() ? end : cursor + share;
      place(child.id, std::span<const SunburstNode<ID>>(child.children), ring + 1, slices, cursor, childEnd,
            thickness);
      cursor = childEnd;
    }
  }

  static double clampedWeight(double weight) { return weight >= 0 ? weight : 0; }

  // The angle (0 to 2 pi) and distance of `point` seen from `center`; nothing for non-finite input.
  struct Polar {
    double angle = 0;
    double radius = 0;
  };
  static std::optional<Polar> polar(LayoutPoint point, LayoutPoint center) {
    const double dx = point.x - center.x;
    const double dy = point.y - center.y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
      return std::nullopt;
    }
    double angle = std::atan2(dy, dx);
    if (angle < 0) {
      angle += kFullCircle;
    }
    return Polar{angle, std::sqrt(dx * dx + dy * dy)};
  }

  template <typename Slice>
  static bool contains(const Slice& slice, const Polar& at) {
    return slice.innerRadius <= at.radius && at.radius <= slice.outerRadius && slice.startAngle <= at.angle &&
           at.angle <= slice.endAngle;
  }

  // The last slice (so the deeper one, or the later sibling, on a shared edge) under `point`.
  template <typename Slice>
  static const Slice* hitTest(std::span<const Slice> slices, LayoutPoint point, LayoutPoint center) {
    const auto at = polar(point, center);
    if (!at) {
      return nullptr;
    }
    for (std::size_t index = slices.size(); index-- > 0;) {
      if (contains(slices[index], *at)) {
        return &slices[index];
      }
    }
    return nullptr;
  }

  // The slices sorted into eight sectors of pi / 4 by the arcs they touch, so a hit test looks at
  // one sector's slices only; it answers exactly as `hitTest`. Slices with non-finite or backward
  // angles are left out.
  template <typename Slice>
  class HitTestIndex {
   public:
    static constexpr double kSector = std::numbers::pi / 4;

    explicit HitTestIndex(std::vector<Slice> slices) : slices_(std::move(slices)) {
      for (std::size_t index = 0; index < slices_.size(); ++index) {
        const Slice& slice = slices_[index];
        if (!std::isfinite(slice.startAngle) || !std::isfinite(slice.endAngle) || slice.endAngle < slice.startAngle) {
          continue;
        }
        const std::size_t last = sector(slice.endAngle);
        for (std::size_t bucket = sector(slice.startAngle); bucket <= last; ++bucket) {
          buckets_[bucket].push_back(index);
        }
      }
    }

    const Slice* hitTest(LayoutPoint point, LayoutPoint center) const {
      const auto at = polar(point, center);
      if (!at) {
        return nullptr;
      }
      const auto& bucket = buckets_[sector(at->angle)];
      for (std::size_t position = bucket.size(); position-- > 0;) {
        const Slice& slice = slices_[bucket[position]];
        if (contains(slice, *at)) {
          return &slice;
        }
      }
      return nullptr;
    }

    const std::vector<Slice>& slices() const noexcept { return slices_; }
    const std::vector<std::size_t>& bucket(std::size_t number) const { return buckets_.at(number); }

   private:
    static std::size_t sector(double angle) {
      return static_cast<std::size_t>(std::clamp(std::floor(angle / kSector), 0.0, 7.0));
    }

    std::vector<Slice> slices_;
    std::array<std::vector<std::size_t>, 8> buckets_;
  };
};

}  // namespace quorrel
