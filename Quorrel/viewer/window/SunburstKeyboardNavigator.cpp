/*
 * Picks the slice a keyboard command moves to, working from geometry: parents, children and
 * siblings are found by ring depth and angular span, not by comparing paths. target() first maps
 * the selected path to a slice, then hands over to one of the moves. Most moves go through
 * bestSlice(), a linear scan with a filter and an ordering. The orderings end with the id, so
 * slices with equal angles still give a result that does not depend on their order in the span.
 */
#include "Quorrel/viewer/window/SunburstKeyboardNavigator.h"

#include <cmath>
#include <tuple>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using Slice = SunburstKeyboardNavigator::Slice;
constexpr double kTolerance = SunburstKeyboardNavigator::kAngleTolerance;

// The finite checks also keep NaN out of the orderings below, where it would break comparison.
bool isNavigableSlice(const Slice& slice) {
  return std::isfinite(slice.startAngle) && std::isfinite(slice.endAngle) && std::isfinite(slice.innerRadius) &&
         std::isfinite(slice.outerRadius) && slice.startAngle < slice.endAngle &&
         slice.innerRadius < slice.outerRadius && slice.ringDepth >= 0;
}

// Whether `inner`'s span lies within `outer`'s, give or take the tolerance.
bool spanLiesWithin(const Slice& inner, const Slice& outer) {
  // With a tolerance of 0.000001, an inner start of 0.9999995 still lies within an outer start of
  // 1.0, so rounding does not cut a child off from its parent.
  return outer.startAngle - kTolerance <= inner.startAngle && inner.endAngle <= outer.endAngle + kTolerance;
}

// The tuple views the slice's id, so it must not outlive the slice.
auto angularOrder(const Slice& slice) { return std::tuple(slice.startAngle, slice.endAngle, std::string_view(slice.id)); }
bool angularlyBefore(const Slice& a, const Slice& b) { return angularOrder(a) < angularOrder(b); }

// The usable slice of `ringDepth` that `accepts`, the first `better` than every other.
template <class Accepts, class Better>
const Slice* bestSlice(std::span<const Slice> slices, std::int64_t ringDepth, Accepts accepts, Better better) {
  const Slice* best = nullptr;
  for (const Slice& candidate : slices) {
    // `better` is asked only once there is a best to compare with, and on a tie the earlier slice
    // stays.
    if (isNavigableSlice(candidate) && candidate.ringDepth == ringDepth && accepts(candidate) &&
        (!best || better(candidate, *best))) {
      best = &candidate;
    }
  }
  return best;
}

}  // namespace

const Slice* SunburstKeyboardNavigator::slice(std::span<const Slice> slices, std::string_view path) {
  const Slice* best = nullptr;
  for (const Slice& candidate : slices) {
    if (!isNavigableSlice(candidate)) {
      continue;
    }
    // An exact match ends the search at once, even after an enclosing slice was found. Otherwise,
    // for "/r/a/b/c" with "/r/a" on ring 1 and "/r/a/b" on ring 2, the deeper "/r/a/b" is chosen.
    if (candidate.id == path) {
      return &candidate;
    }
    if (candidate.ringDepth >= 1 && isPathInside(path, candidate.id) &&
        (!best || candidate.ringDepth > best->ringDepth ||
         (candidate.ringDepth == best->ringDepth && candidate.id < best->id))) {
      best = &candidate;
    }
  }
  return best;
}

std::optional<std::string> SunburstKeyboardNavigator::sliceID(std::span<const Slice> slices,
                                                              const std::optional<std::string>& path) {
  if (!path) {
    return std::nullopt;
  }
  const Slice* found = slice(slices, *path);
  return found ? std::optional(found->id) : std::nullopt;
}

const Slice* SunburstKeyboardNavigator::firstSlice(std::span<const Slice> slices) {
  const Slice* best = nullptr;
  // The end angle is negated so that of two slices with the same start the wider comes first:
  // spans 0 to 2 and 0 to 1 rank as -2 before -1.
  const auto rank = [](const Slice& s) { return std::tuple(s.ringDepth, s.startAngle, -s.endAngle, std::string_view(s.id)); };
  for (const Slice& candidate : slices) {
    if (isNavigableSlice(candidate) && (!best || rank(candidate) < rank(*best))) {
      best = &candidate;
    }
  }
  return best;
}

const Slice* SunburstKeyboardNavigator::parent(const Slice& current, std::span<const Slice> slices) {
  if (current.ringDepth == 0) {
    return nullptr;
  }
  // The tolerance can let more than one slice of the ring inside contain the span, so the
  // narrowest is taken.
  return bestSlice(
      slices, current.ringDepth - 1, [&](const Slice& candidate) { return spanLiesWithin(current, candidate); },
      [](const Slice& a, const Slice& b) {
        return std::tuple(a.endAngle - a.startAngle, a.startAngle, a.endAngle, std::string_view(a.id)) <
               std::tuple(b.endAngle - b.startAngle, b.startAngle, b.endAngle, std::string_view(b.id));
      });
}

// Null when no usable slice of the next ring lies within the span, as for a file or an empty
// folder.
const Slice* SunburstKeyboardNavigator::firstChild(const Slice& current, std::span<const Slice> slices) {
  return bestSlice(
      slices, current.ringDepth + 1, [&](const Slice& candidate) { return spanLiesWithin(candidate, current); },
      angularlyBefore);
}

const Slice* SunburstKeyboardNavigator::sibling(const Slice& current, std::span<const Slice> slices, bool previous) {
  // Siblings are whatever shares the parent's span on this ring, so a slice without a parent, such
  // as the centre, has none.
  const Slice* parentSlice = parent(current, slices);
  if (!parentSlice) {
    return nullptr;
  }
  const auto here = angularOrder(current);
  const auto isSibling = [&](const Slice& candidate) {
    return candidate.id != current.id && spanLiesWithin(candidate, *parentSlice) &&
           (previous ? angularOrder(candidate) < here : here < angularOrder(candidate));
  };
  // The nearest on the chosen side: the greatest before, the least after.
  if (previous) {
    // The comparison is swapped so that the greatest wins: from a slice starting at 2, with
    // siblings at 0 and 1, previous gives the one at 1.
    return bestSlice(slices, current.ringDepth, isSibling,
                     [](const Slice& a, const Slice& b) { return angularlyBefore(b, a); });
  }
  return bestSlice(slices, current.ringDepth, isSibling, angularlyBefore);
}

const Slice* SunburstKeyboardNavigator::target(std::span<const Slice> slices,
                                               const std::optional<std::string>& selectedPath, Command command) {
  // The slice found may be an enclosing one, and the move then starts from there: its first child,
  // not that of the selected path. Once a slice is found, a null answer means there is nowhere to
  // go in that direction.
  const Slice* current = selectedPath ? slice(slices, *selectedPath) : nullptr;
  if (!current) {
    return firstSlice(slices);
  }
  switch (command) {
    case Command::previousSibling: return sibling(*current, slices, true);
    case Command::nextSibling: return sibling(*current, slices, false);
    case Command::parent: return parent(*current, slices);
    case Command::firstChild: return firstChild(*current, slices);
  }
  return nullptr;
}

}  // namespace quorrel
