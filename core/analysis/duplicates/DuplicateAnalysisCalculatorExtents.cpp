// Physical extent sharing: what a verified group's copies already share on disk.
#include <algorithm>
#include <limits>

#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "core/analysis/duplicates/DuplicateAnalysisRunSupport.h"

namespace quorrel {
namespace {

// Counts the group and returns the empty answer in one step, so callers can return its result
// directly. At the maximum the counter stays put and an overflow issue is recorded instead.
std::optional<DuplicatePhysicalAllocation> unattributedGroup(AnalysisState& state) {
  if (state.physicalExtentUnattributedGroupCount == std::numeric_limits<std::int64_t>::max()) {
    state.addIssue(DuplicateAnalysisIssueCode::arithmeticOverflow);
  } else {
    state.physicalExtentUnattributedGroupCount += 1;
  }
  return std::nullopt;
}

// Length is not compared: for extents with the same offset mergedExtents takes the greater end, so
// their order does not matter.
bool extentOrder(const DuplicatePhysicalExtent& first, const DuplicatePhysicalExtent& second) {
  return first.deviceID != second.deviceID ? first.deviceID < second.deviceID
                                           : first.physicalOffset < second.physicalOffset;
}

}  // namespace

// Reads each member's extents only when the other overload asks for it, so after the first member
// that fails no further ones are read.
std::expected<std::optional<DuplicatePhysicalAllocation>, DuplicateAnalysisError>
DuplicateAnalysisCalculator::physicalAllocation(const Group& group, const DuplicateExtentReading& extentReader,
                                                const Cancellation& isCancelled, AnalysisState& state) {
  return physicalAllocation(
      group,
      [&](std::size_t member) {
        return extentReader.extents(state.candidates[static_cast<std::size_t>(group[member])].observation,
                                    isCancelled);
      },
      isCancelled, state);
}

std::expected<std::optional<DuplicatePhysicalAllocation>, DuplicateAnalysisError>
DuplicateAnalysisCalculator::physicalAllocation(const Group& group, const MemberExtents& extentsOf,
                                                const Cancellation& isCancelled, AnalysisState& state) {
  // Empty files yield a known 0, not an unknown figure, and extentsOf is not called for them.
  if (group.empty() || state.candidates[static_cast<std::size_t>(group.front())].observation.logicalBytes == 0) {
    return DuplicatePhysicalAllocation{0, 0};
  }
  std::vector<std::vector<DuplicatePhysicalExtent>> merged;
  std::int64_t largestMember = 0;
  for (std::size_t member = 0; member < group.size(); ++member) {
    if (isCancelled && isCancelled()) {
      return std::unexpected(DuplicateAnalysisError::cancelled);
    }
    const DuplicatePathObservation& observation =
        state.candidates[static_cast<std::size_t>(group[member])].observation;
    auto mine = extentsOf(member);
    if (mine) {
      mine = mergedExtents(std::move(*mine), observation.identity.deviceID);
    }
    if (!mine) {
      // Cancellation must be told apart from a plain read failure first: the one ends the run, the
      // other only leaves this group without an exact figure.
      if (auto cancelled = rethrowIfCancelled(mine.error(), isCancelled); !cancelled) {
        return std::unexpected(cancelled.error());
      }
      return unattributedGroup(state);
    }
    std::int64_t total = 0;
    for (const DuplicatePhysicalExtent& extent : *mine) {
      if (__builtin_add_overflow(total, extent.length, &total)) {
        return unattributedGroup(state);
      }
    }
    // The extents must account for the allocation to the byte. If they sum to 12288 while the file
    // reports 16384, the sharing cannot be trusted and the whole group goes unattributed.
    if (total != observation.allocatedBytes) {
      return unattributedGroup(state);
    }
    largestMember = std::max(largestMember, total);
    merged.push_back(std::move(*mine));
  }
  const auto sweep = sweepExtentEvents(extentEvents(merged));
  if (!sweep) {
    // A sum that overflows in the sweep is recorded as an overflow issue only; the unattributed
    // counter is not raised.
    state.addIssue(DuplicateAnalysisIssueCode::arithmeticOverflow);
    return std::nullopt;
  }
  // What all copies occupy together, less the largest one. Copies at 0 to 8192 and 4096 to 12288
  // give a union of 12288, 4096 shared and 12288 - 8192 = 4096 distinct. It cannot be negative, as
  // the union contains each member.
  return DuplicatePhysicalAllocation{sweep->sharedBytes, sweep->unionBytes - largestMember};
}

// Merging keeps a file from counting as shared with itself: after it, each member covers a byte at
// most once, so a coverage of two means two members.
std::expected<std::vector<DuplicatePhysicalExtent>, DuplicateFileReaderError> DuplicateAnalysisCalculator::mergedExtents(
    std::vector<DuplicatePhysicalExtent> extents, std::uint64_t deviceID) {
  std::ranges::stable_sort(extents, extentOrder);
  std::vector<DuplicatePhysicalExtent> merged;
  for (const DuplicatePhysicalExtent& extent : extents) {
    std::int64_t end = 0;
    // One bad extent rejects the whole file. As each end is checked here, the later additions of
    // offset and length cannot overflow, and the single device lets the merge compare offsets
    // alone.
    if (extent.deviceID != deviceID || extent.physicalOffset < 0 || extent.length < 1 ||
        __builtin_add_overflow(extent.physicalOffset, extent.length, &end)) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
    if (!merged.empty() && merged.back().physicalOffset + merged.back().length >= extent.physicalOffset) {
      DuplicatePhysicalExtent& last = merged.back();
      // The greater end is kept because an extent may lie inside the previous one: 0 to 100
      // followed by 50 to 80 stays 0 to 100.
      last.length = std::max(last.physicalOffset + last.length, end) - last.physicalOffset;
    } else {
      merged.push_back(extent);
    }
  }
  return merged;
}

// Expects lists from mergedExtents, whose ends are known to fit. Events at the same position need
// no order among themselves, since the sweep applies them together.
std::vector<DuplicateExtentEvent> DuplicateAnalysisCalculator::extentEvents(
    const std::vector<std::vector<DuplicatePhysicalExtent>>& mergedExtentsOfMembers) {
  std::vector<DuplicateExtentEvent> events;
  for (const auto& member : mergedExtentsOfMembers) {
    for (const DuplicatePhysicalExtent& extent : member) {
      events.push_back({extent.deviceID, extent.physicalOffset, +1});
      events.push_back({extent.deviceID, extent.physicalOffset + extent.length, -1});
    }
  }
  std::ranges::stable_sort(events, [](const DuplicateExtentEvent& first, const DuplicateExtentEvent& second) {
    return first.deviceID != second.deviceID ? first.deviceID < second.deviceID : first.position < second.position;
  });
  return events;
}

// Walks the sorted events and charges each stretch between two positions with the coverage that
// held over it. For 0 to 8192 and 4096 to 12288, coverage runs 1, 2, 1 over three stretches of
// 4096.
std::optional<DuplicateAnalysisCalculator::ExtentSweep> DuplicateAnalysisCalculator::sweepExtentEvents(
    const std::vector<DuplicateExtentEvent>& events) {
  ExtentSweep sweep;
  if (events.empty()) {
    return sweep;
  }
  std::uint64_t device = events.front().deviceID;
  std::int64_t previous = events.front().position;
  std::int64_t coverage = 0;
  for (std::size_t index = 0; index < events.size();) {
    if (events[index].deviceID != device) {  // nothing is counted across devices
      device = events[index].deviceID;
      previous = events[index].position;
      coverage = 0;
    }
    const std::int64_t position = events[index].position;
    std::int64_t distance = 0;
    if (__builtin_sub_overflow(position, previous, &distance)) {
      return std::nullopt;
    }
    // Uses the coverage from before this position's events, because the distance lies behind them.
    // Stretches with coverage 0 are gaps and add nothing.
    if (distance > 0 && ((coverage >= 1 && __builtin_add_overflow(sweep.unionBytes, distance, &sweep.unionBytes)) ||
                         (coverage >= 2 && __builtin_add_overflow(sweep.sharedBytes, distance, &sweep.sharedBytes)))) {
      return std::nullopt;
    }
    // Applies all events of this position before moving on. It consumes at least the current
    // event, so the outer loop, which has no step of its own, always advances.
    for (; index < events.size() && events[index].deviceID == device && events[index].position == position; ++index) {
      coverage += events[index].delta;
    }
    previous = position;
  }
  return sweep;
}

}  // namespace quorrel
