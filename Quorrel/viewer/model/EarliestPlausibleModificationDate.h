#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "core/index/tree/IndexNode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Dates at or before 1990-01-01 00:00:00 UTC are taken for unset or broken clocks, not for when
// a file was really changed.
inline constexpr Timestamp plausibleModificationDateCutoff{std::chrono::seconds(631'152'000)};

// How many nodes the walk handles between two looks at whether it should stop.
inline constexpr std::size_t earliestDateWalkCheckInterval = 4096;

// The earliest modification date after the cutoff among every node of `root` (the root, folders,
// files and links), or none. Depth first with an explicit stack, since trees can be deep; before
// node number n, n a multiple of the check interval, it asks `shouldStop` and gives up (none)
// when told to.
std::optional<Timestamp> earliestPlausibleModificationDate(const IndexNode& root,
                                                           const std::function<bool()>& shouldStop);

}  // namespace quorrel
