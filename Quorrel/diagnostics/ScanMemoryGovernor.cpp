/*
 * Decides when memory should be freed and which scans should go first, but releases nothing
 * itself. A repeating timer and a pressure monitor lead to checkMemory and handlePressure, which
 * read memory through the hooks and pass a trigger to the relief handler. The static functions
 * hold no state: they rank candidates and return root URLs. The check and action times are plain
 * members without a lock, so calls belong on the main queue.
 */
#include "Quorrel/diagnostics/ScanMemoryGovernor.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/format/ByteCountFormatter.h"
#include "platform/text/LocalizedDecimal.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

constexpr std::int64_t kGovernorGibibyte = std::int64_t{1} << 30;

// Expects candidates already in release order, and a count beyond the list yields the whole list.
std::vector<std::string> releaseRootsOf(const std::vector<ScanMemoryRetentionCandidate>& candidates,
                                        std::size_t count) {
  std::vector<std::string> roots;
  for (std::size_t index = 0; index < std::min(count, candidates.size()); ++index) {
    roots.push_back(candidates[index].rootURL);
  }
  return roots;
}

// Values above the signed maximum are capped, because a plain cast would turn them negative.
std::int64_t clampedToSigned(std::uint64_t bytes) {
  return static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

std::vector<ScanMemoryRetentionCandidate> ScanMemoryGovernor::sortedForRelease(
    std::vector<ScanMemoryRetentionCandidate> candidates) {
  std::ranges::stable_sort(candidates, [](const ScanMemoryRetentionCandidate& left,
                                          const ScanMemoryRetentionCandidate& right) {
    if (left.lastAccessedAt != right.lastAccessedAt) {
      return left.lastAccessedAt < right.lastAccessedAt;
    }
    return compareText(left.rootURL, right.rootURL, CaseSensitivity::sensitive) < 0;
  });
  return candidates;
}

std::int64_t ScanMemoryGovernor::highMemoryThreshold(std::int64_t totalSystemBytes) {
  // With 16 GiB the tenth is 1.6 GiB and stands; 8 GiB gives 0.8, raised to 1 GiB; 64 GiB gives
  // 6.4, lowered to 5 GiB.
  return std::clamp(totalSystemBytes / 10, kGovernorGibibyte, 5 * kGovernorGibibyte);
}

std::vector<std::string> ScanMemoryGovernor::candidatesBeyondRetentionLimit(
    std::vector<ScanMemoryRetentionCandidate> candidates, std::int64_t limit) {
  // The subtraction is signed so that a limit above the count gives a negative excess, not a huge
  // one. Five candidates with a limit of 3 give 2, so the two least recently used are returned.
  const auto excess = static_cast<std::int64_t>(candidates.size()) - std::max<std::int64_t>(limit, 0);
  if (excess <= 0) {
    return {};
  }
  return releaseRootsOf(sortedForRelease(std::move(candidates)), static_cast<std::size_t>(excess));
}

std::vector<std::string> ScanMemoryGovernor::candidatesForHighMemory(std::vector<ScanMemoryRetentionCandidate> candidates,
                                                                     std::int64_t usedBytes,
                                                                     std::int64_t totalSystemBytes) {
  // Aiming below the threshold leaves a margin before it is reached again. With 16 GiB installed
  // the threshold is 1.6 GiB and the target 1.28 GiB, so a use of 2 GiB requires 0.72 GiB;
  // estimates of 0.5 and 0.4 GiB, oldest first, are then both taken.
  const auto target = static_cast<std::int64_t>(0.8 * static_cast<double>(highMemoryThreshold(totalSystemBytes)));
  const std::int64_t required = usedBytes > target ? usedBytes - target : 1;
  std::vector<std::string> roots;
  std::int64_t covered = 0;
  for (const ScanMemoryRetentionCandidate& candidate : sortedForRelease(std::move(candidates))) {
    roots.push_back(candidate.rootURL);
    // The missing estimate is tested first because the next operand dereferences it. A sum that
    // overflows is larger than any requirement, so it ends the walk as well.
    if (!candidate.estimatedBytes || __builtin_add_overflow(covered, *candidate.estimatedBytes, &covered) ||
        covered >= required) {
      break;
    }
  }
  return roots;
}

std::vector<std::string> ScanMemoryGovernor::oldestCandidate(std::vector<ScanMemoryRetentionCandidate> candidates) {
  return releaseRootsOf(sortedForRelease(std::move(candidates)), 1);
}

std::vector<std::string> ScanMemoryGovernor::allCandidates(std::vector<ScanMemoryRetentionCandidate> candidates) {
  // The count is read before the vector is moved from, after which its size can no longer be
  // relied on.
  const std::size_t count = candidates.size();
  return releaseRootsOf(sortedForRelease(std::move(candidates)), count);
}

std::string ScanMemoryGovernor::memoryUsageSummary(std::uint64_t footprint, std::uint64_t totalSystem) {
  const double percent =
      totalSystem == 0 ? 0 : static_cast<double>(footprint) / static_cast<double>(totalSystem) * 100;
  return "Quorrel is using " + formatMemoryByteCount(clampedToSigned(footprint)) + ", " +
         localizedFixedDecimal(percent, 1) + "% of " + formatMemoryByteCount(clampedToSigned(totalSystem)) +
         " system RAM.";
}

std::shared_ptr<ScanMemoryGovernor> ScanMemoryGovernor::make(Clock& clock, Executor& mainQueue, Hooks hooks,
                                                             MemoryPressureMonitor::Reader pressureReader) {
  // The constructor is private, so std::make_shared cannot reach it. Shared ownership is required,
  // since start and scheduleCheck use weak_from_this.
  return std::shared_ptr<ScanMemoryGovernor>(
      new ScanMemoryGovernor(clock, mainQueue, std::move(hooks), std::move(pressureReader)));
}

ScanMemoryGovernor::ScanMemoryGovernor(Clock& clock, Executor& mainQueue, Hooks hooks,
                                       MemoryPressureMonitor::Reader pressureReader)
    : clock_(clock), mainQueue_(mainQueue), hooks_(std::move(hooks)), pressureReader_(std::move(pressureReader)) {}

ScanMemoryGovernor::~ScanMemoryGovernor() { stop(); }

void ScanMemoryGovernor::start() {
  if (periodicTimer_ || pressureSource_) {
    return;
  }
  scheduleCheck();
  pressureSource_ = std::make_unique<MemoryPressureMonitor>(clock_, pressureReader_);
  // The weak pointer keeps the monitor, which the governor owns, from keeping the governor alive
  // in turn.
  pressureSource_->start(mainQueue_, [weak = weak_from_this()](MemoryPressureLevel level) {
    if (const auto governor = weak.lock()) {
      governor->handlePressure(level);
    }
  });
}

// Clearing the timer also disarms a check already posted to the main queue, which looks at
// periodicTimer_ before it runs. Calling this twice does no harm, and start may follow.
void ScanMemoryGovernor::stop() {
  if (periodicTimer_) {
    periodicTimer_->tryCancel();
    periodicTimer_.reset();
  }
  if (pressureSource_) {
    pressureSource_->stop();
    pressureSource_.reset();
  }
}

void ScanMemoryGovernor::scheduleCheck() {
  // The executor is captured by reference apart from the governor, because the timer may fire when
  // the governor is gone. The executor must therefore outlive pending timers.
  periodicTimer_ = clock_.scheduleAfter(checkInterval, [weak = weak_from_this(), &mainQueue = mainQueue_] {
    mainQueue.post([weak] {
      const auto governor = weak.lock();
      if (governor && governor->periodicTimer_) {
        // The next timer is installed before the check, so a relief handler that calls stop
        // cancels it. In the other order this call would start the chain again.
        governor->scheduleCheck();
        governor->checkMemory();
      }
    });
  });
}

void ScanMemoryGovernor::checkMemory() {
  const Clock::TimePoint now = clock_.now();
  if (lastCheckAt_ && now - *lastCheckAt_ < checkInterval) {
    return;
  }
  // Stored before the tests below, so a check that ends at one of them still counts towards the
  // interval.
  lastCheckAt_ = now;
  if (!hooks_.automaticReleaseEnabled() || actedRecently(now)) {
    return;
  }
  const std::optional<ProcessMemorySnapshot> reading = hooks_.memoryReader();
  // Without a reading there is nothing to compare, so no relief is asked for. The pressure path
  // differs: it passes on an absent reading.
  if (reading && reading->usedBytes >= highMemoryThreshold(reading->totalSystemBytes)) {
    relieve({ScanMemoryReliefTrigger::Kind::highMemory, reading}, now);
  }
}

void ScanMemoryGovernor::handlePressure(MemoryPressureLevel level) {
  if (level == MemoryPressureLevel::normal || !hooks_.automaticReleaseEnabled()) {
    return;
  }
  const Clock::TimePoint now = clock_.now();
  if (level == MemoryPressureLevel::warning) {
    if (!actedRecently(now)) {
      relieve({ScanMemoryReliefTrigger::Kind::memoryPressureWarning, hooks_.memoryReader()}, now);
    }
    return;
  }
  // Critical pressure skips the cooldown test, yet a successful relief here still starts a
  // cooldown for the other two triggers.
  relieve({ScanMemoryReliefTrigger::Kind::memoryPressureCritical, hooks_.memoryReader()}, now);
}

bool ScanMemoryGovernor::actedRecently(Clock::TimePoint now) const {
  return lastActionAt_ && now - *lastActionAt_ < actionCooldown;
}

void ScanMemoryGovernor::relieve(const ScanMemoryReliefTrigger& trigger, Clock::TimePoint now) {
  // Only a relief that released something starts the cooldown; after a fruitless one the next
  // trigger may try again.
  if (hooks_.reliefHandler(trigger)) {
    lastActionAt_ = now;
  }
}

}  // namespace quorrel
