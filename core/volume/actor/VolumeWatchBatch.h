#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/volume/actor/VolumeIdentityLedger.h"
#include "core/volume/actor/WatchPathStatus.h"
#include "core/volume/records/FSDelta.h"
#include "core/volume/records/FileChange.h"

namespace quorrel {

// What the watch batch being applied holds between its steps: the status of each of its paths,
// examined off the actor's queue before the batch is applied (a recovery's replay is applied
// with them the same way), what it changed so far, and the names of files that lost another
// name, read again before the batch ends. The actor runs the steps; this part keeps their state
// so that a batch cut short (a stop, a shutdown) is ended in one place. On the actor's queue only.
class VolumeWatchBatch {
 public:
  using PathStatuses = std::unordered_map<std::string, WatchPathStatus>;
  // What the batch changed so far, each path once; held until its last read is in, so that the
  // batch is published once, whole.
  struct Changes {
    std::set<std::string> paths;
    std::vector<FileChange> changes;
  };

  // An lstat of one path or of each, on the calling thread (a broker's worker: it may hang).
  static WatchPathStatus lstatPath(const std::string& path);
  static PathStatuses lstatEach(const std::vector<std::string>& paths);

  // Runs `apply` while the examined `statuses` answer watchPathStatus, and forgets them after.
  template <class Apply>
  void applyExamined(PathStatuses statuses, Apply&& apply) {
    statuses_ = std::move(statuses);
    std::forward<Apply>(apply)();
    statuses_.clear();
  }
  // The status of a path being applied, as examined; EIO for a path that was not.
  WatchPathStatus watchPathStatus(const std::string& path) const;
  // The deltas in the order to apply them: a rename's source matched to its destination by file
  // identity (the one indexed path in `tree` that holds it) comes first, then the destinations,
  // then the rest. A source held by several names matches nothing.
  std::vector<FSDelta> pairRenameDeltas(const std::vector<FSDelta>& deltas, VolumeIdentityLedger::Tree& tree) const;

  void recordChange(const FSDelta& delta);
  Changes takeChanges() { return std::exchange(changes_, {}); }

  void rereadSurvivingName(std::string path) { survivingNamesToReread_.insert(std::move(path)); }
  std::set<std::string> takeSurvivingNames() { return std::exchange(survivingNamesToReread_, {}); }
  bool hasSurvivingNames() const { return !survivingNamesToReread_.empty(); }
  void forgetSurvivingNames() { survivingNamesToReread_.clear(); }

 private:
  PathStatuses statuses_;
  Changes changes_;
  // A write through the lost name may never have been read, so each is read again.
  std::set<std::string> survivingNamesToReread_;
};

}  // namespace quorrel
