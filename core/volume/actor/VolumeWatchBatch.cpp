/*
 * Examines the paths of a watch batch with lstat and decides the order in which its deltas are
 * applied. The static methods collect the statuses without touching a member; applyExamined then
 * holds them in statuses_ while the batch is applied. pairRenameDeltas reads them through
 * watchPathStatus, so it has to run inside that call: outside it statuses_ is empty and no rename
 * would count as a destination.
 */
#include "core/volume/actor/VolumeWatchBatch.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quorrel {
namespace {

// Which indexed path holds a file identity among the sources of a batch's renames: one path, or
// several (hard links), in which case none can be matched to a destination.
struct RenameSourceCandidate {
  std::string path;
  bool ambiguous = false;
};

}  // namespace

WatchPathStatus VolumeWatchBatch::lstatPath(const std::string& path) {
  WatchPathStatus entry;
  struct stat status {};
  // A final symbolic link is not followed, so a dangling one still has a status and counts as
  // existing.
  if (lstat(path.c_str(), &status) == 0) {
    entry.status = status;
  } else {
    entry.error = errno;
  }
  return entry;
}

VolumeWatchBatch::PathStatuses VolumeWatchBatch::lstatEach(const std::vector<std::string>& paths) {
  PathStatuses statuses;
  for (const std::string& path : paths) {
    statuses[path] = lstatPath(path);
  }
  return statuses;
}

WatchPathStatus VolumeWatchBatch::watchPathStatus(const std::string& path) const {
  const auto found = statuses_.find(path);
  // EIO rather than ENOENT keeps a path that was not examined apart from one found to be gone.
  return found != statuses_.end() ? found->second : WatchPathStatus{std::nullopt, EIO};
}

void VolumeWatchBatch::recordChange(const FSDelta& delta) {
  changes_.paths.insert(delta.path);
  changes_.changes.push_back({delta.path, delta.kind});
}

std::vector<FSDelta> VolumeWatchBatch::pairRenameDeltas(const std::vector<FSDelta>& deltas,
                                                        VolumeIdentityLedger::Tree& tree) const {
  std::vector<const FSDelta*> destinations;
  std::vector<HardlinkID> destinationIdentities;
  std::unordered_set<std::string_view> destinationPaths;
  for (const FSDelta& delta : deltas) {
    if (delta.kind != FSDelta::Kind::renamed) {
      continue;
    }
    // The two names of a rename are separate deltas here. A name that has a status is taken as a
    // destination; one without may be a source.
    const WatchPathStatus examined = watchPathStatus(delta.path);
    if (!examined.status) {
      continue;
    }
    destinations.push_back(&delta);
    destinationPaths.insert(delta.path);
    // Only regular files are matched by identity; a renamed directory is still a destination but
    // pulls no source forward.
    if (S_ISREG(examined.status->st_mode)) {
      destinationIdentities.push_back(HardlinkID::fromStat(*examined.status));
    }
  }
  if (destinations.empty()) {
    return deltas;
  }
  std::vector<const FSDelta*> missingSources;
  std::unordered_map<HardlinkID, RenameSourceCandidate> candidates;
  for (const FSDelta& delta : deltas) {
    if (delta.kind != FSDelta::Kind::renamed || destinationPaths.contains(delta.path)) {
      continue;
    }
    missingSources.push_back(&delta);
    const VolumeIdentityLedger::Tree::Item indexed = tree.itemAt(delta.path);
    if (indexed.kind != NodeKind::file || !indexed.identity) {
      continue;
    }
    const auto [entry, inserted] = candidates.try_emplace(*indexed.identity, RenameSourceCandidate{delta.path});
    // A second delta for the same path is no conflict; a second path with the same identity is, as
    // either could be the old name.
    if (!inserted && entry->second.path != delta.path) {
      entry->second.ambiguous = true;
    }
  }
  std::unordered_set<std::string_view> matchedSources;
  for (const HardlinkID& identity : destinationIdentities) {
    const auto found = candidates.find(identity);
    if (found != candidates.end() && !found->second.ambiguous) {
      matchedSources.insert(found->second.path);
    }
  }
  // Given modified a, renamed new, renamed old, where the index holds new's identity at old alone,
  // the result is old, new, a. An unmatched source stays among the rest, in incoming order.
  std::vector<FSDelta> ordered;
  ordered.reserve(deltas.size());
  for (const FSDelta* source : missingSources) {
    if (matchedSources.contains(source->path)) {
      ordered.push_back(*source);
    }
  }
  for (const FSDelta* destination : destinations) {
    ordered.push_back(*destination);
  }
  for (const FSDelta& delta : deltas) {
    const bool moved = delta.kind == FSDelta::Kind::renamed &&
                       (matchedSources.contains(delta.path) || destinationPaths.contains(delta.path));
    if (!moved) {
      ordered.push_back(delta);
    }
  }
  return ordered;
}

}  // namespace quorrel
