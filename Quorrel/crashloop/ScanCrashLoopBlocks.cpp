/*
 * Groups incidents by their target's stable key, drops groups with too few distinct sessions and
 * turns the others into blocks. Within a group the incidents are sorted oldest first, so the last
 * one supplies the block's target and the cohort in which concurrent locations are looked up. That
 * lookup reads the full input, not just the group, because other locations lie in other groups.
 */
#include "Quorrel/crashloop/ScanCrashLoopBlocks.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/text/LocalizedStandardOrder.h"

namespace quorrel {
namespace {

// Equal times fall back to the id text, so the newest incident does not depend on input order.
bool crashLoopIncidentIsOlder(const ScanCrashLoopIncident& left, const ScanCrashLoopIncident& right) {
  if (left.observedAt != right.observedAt) {
    return left.observedAt < right.observedAt;
  }
  return left.id.text() < right.id.text();
}

// The other locations of `newest`'s cohort, the latest target of each key, in display order.
std::vector<ScanCrashLoopTarget> crashLoopConcurrentTargets(const std::vector<ScanCrashLoopIncident>& incidents,
                                                            const ScanCrashLoopIncident& newest) {
  std::map<std::string, ScanCrashLoopTarget> byKey;
  for (const ScanCrashLoopIncident& incident : incidents) {
    if (incident.cohortID == newest.cohortID && incident.target.stableKey != newest.target.stableKey) {
      // A later element of `incidents` replaces an earlier one with the same key: latest means
      // input position here.
      byKey.insert_or_assign(incident.target.stableKey, incident.target);
    }
  }
  std::vector<ScanCrashLoopTarget> targets;
  for (auto& [key, target] : byKey) {
    targets.push_back(std::move(target));
  }
  if (targets.size() < 2) {
    return targets;
  }
  // Opening a collator costs more than the rest of a publication: only when there is an order.
  const LocalizedStandardOrder order;
  std::ranges::stable_sort(targets, [&](const ScanCrashLoopTarget& left, const ScanCrashLoopTarget& right) {
    const auto byLabel = order.compare(left.displayLabel, right.displayLabel);
    // Labels that compare equal are ordered by key, which is unique here.
    return byLabel != 0 ? byLabel < 0 : left.stableKey < right.stableKey;
  });
  return targets;
}

}  // namespace

std::vector<ScanCrashLoopBlock> scanCrashLoopBlocks(const std::vector<ScanCrashLoopIncident>& incidents,
                                                    std::int64_t threshold) {
  std::map<std::string, std::vector<ScanCrashLoopIncident>> groups;
  for (const ScanCrashLoopIncident& incident : incidents) {
    groups[incident.target.stableKey].push_back(incident);
  }
  std::vector<ScanCrashLoopBlock> blocks;
  for (auto& [key, group] : groups) {
    std::ranges::stable_sort(group, crashLoopIncidentIsOlder);
    std::set<std::string> sessions;
    for (const ScanCrashLoopIncident& incident : group) {
      sessions.insert(incident.sessionID.text());
    }
    const auto sessionCount = static_cast<std::int64_t>(sessions.size());
    // Sessions count, not incidents: sessions A, A, B give 2 and pass a threshold of 2, while A,
    // A, A give 1 and are skipped.
    if (sessionCount < std::max<std::int64_t>(threshold, 2)) {
      continue;
    }
    const ScanCrashLoopIncident& newest = group.back();
    blocks.push_back(ScanCrashLoopBlock{newest.target, sessionCount, {},
                                        crashLoopConcurrentTargets(incidents, newest)});
    blocks.back().incidents = std::move(group);
  }
  std::ranges::stable_sort(blocks, [](const ScanCrashLoopBlock& left, const ScanCrashLoopBlock& right) {
    // A block here has at least two sessions, so back() has an incident to return.
    const Timestamp leftNewest = left.incidents.back().observedAt;
    const Timestamp rightNewest = right.incidents.back().observedAt;
    return leftNewest != rightNewest ? leftNewest > rightNewest : left.target.stableKey < right.target.stableKey;
  });
  return blocks;
}

}  // namespace quorrel
