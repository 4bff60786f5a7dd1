/*
 * Supplies the Safety tab with crash protection whose content is fixed when it is made. The
 * requested state picks the snapshot, either one paused location or an empty one.
 */
#include "tools/quorrel-ui-shot/SafetyShotProtection.h"

namespace quorrel {
namespace {

// The calls that would refresh, clear or apply something do nothing, so the content stays the same
// while the tab is drawn.
class SafetyShotProtection final : public SafetyCrashProtection {
 public:
  explicit SafetyShotProtection(ScanCrashLoopSnapshot snapshot) : snapshot_(std::move(snapshot)) {}

  const ScanCrashLoopSnapshot& snapshot() const override { return snapshot_; }
  void refresh() override {}
  void allowNextAttempt(const std::string&) override {}
  void clearHistory(const std::string&) override {}
  void clearAllHistory() override {}
  std::optional<ScanCrashLoopExclusionCandidate> exclusionCandidate(const ScanCrashLoopBlock& block) const override {
    // Relies on a block with at least one incident whose last one has a path, as
    // shotPausedLocation makes it.
    return ScanCrashLoopExclusionCandidate{block.target.stableKey, block.target.displayLabel,
                                           *block.incidents.back().lastObservedPath};
  }
  void applyExclusion(const ScanCrashLoopExclusionCandidate&, UserDefaults&) override {}

 private:
  ScanCrashLoopSnapshot snapshot_;
};

ScanCrashLoopBlock shotPausedLocation() {
  ScanCrashLoopIncident latest;
  latest.lastObservedPath = "/media/ana/Photos Archive/2019/RAW/IMG_4471.CR2";
  latest.lastObservedErrorMessage = "Input/output error while reading the item";
  // The session count is a value of its own, not the length of the list: two sessions are counted,
  // but only the latest has an incident here.
  return {.target = {"sha256:4f2a9c1e", "/media/ana/Photos Archive", "Photos Archive"},
          .abnormalSessionCount = 2,
          .incidents = {latest},
          .concurrentTargets = {}};
}

}  // namespace

std::shared_ptr<SafetyCrashProtection> makeSafetyShotProtection(const std::string& state) {
  ScanCrashLoopSnapshot snapshot;
  if (state == "paused-location") {
    snapshot.blocks = {shotPausedLocation()};
  }
  return std::make_shared<SafetyShotProtection>(std::move(snapshot));
}

}  // namespace quorrel
