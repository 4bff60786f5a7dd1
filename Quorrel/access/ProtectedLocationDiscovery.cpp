/*
 * Plans which protected places below a scan root are to be probed. A run reads the root's device
 * and the user's home, gathers other homes and each group's places from the disk, and only then
 * assembles them, so that ranking and limits do not depend on directory order. Every candidate
 * except the root must lie inside the root, escape the exclusion rules and be reached through real
 * directories, ending on the root's device. Control is checked around the steps that may block,
 * because the caller can give up at any moment.
 */
#include "Quorrel/access/ProtectedLocationDiscovery.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "core/coverage/DescendantPath.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"
#include "platform/fs/MountInfo.h"
#include "platform/fs/OpenatPath.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using Candidates = std::vector<ProtectedLocationAccessCandidate>;

// Paths are compared as text below, so they are brought to this form first; two spellings of one
// folder would otherwise slip past the duplicate check.
std::string standardAbsolutePath(std::string_view path) {
  return standardizePath(absolutePath(path));
}

std::string belowFolder(std::string_view folder, std::string_view relativePath) {
  return standardizePath(appendPathComponent(folder, relativePath));
}

bool isHiddenName(std::string_view name) {
  return name.starts_with('.');
}

// A stream made by fdopendir() owns its descriptor, so closedir() closes both.
struct ListingStreamCloser {
  void operator()(DIR* stream) const { closedir(stream); }
};

// One planning pass over one scan root: what it found so far and the checks it repeats.
class DiscoveryRun {
 public:
  DiscoveryRun(const ProtectedLocationTable& table, const ProtectedLocationEnvironment& environment,
               const std::string& rootPath, const ExclusionRules& exclusions, const ScanIOControl& control)
      : table_(table),
        environment_(environment),
        root_(standardAbsolutePath(rootPath)),
        exclusions_(exclusions),
        control_(control) {}

  Candidates plan() {
    if (!active()) {
      return {};
    }
    // An unreadable root leaves this empty and planning goes on, since the root itself is still a
    // candidate.
    rootDevice_ = deviceOf(root_);
    if (!active()) {
      return {};
    }
    if (auto home = environment_.currentUserHome()) {
      home_ = standardAbsolutePath(*home);
    }
    const std::vector<std::string> userHomes = discoverUserHomes();
    // Filled in the order of table_.groups; assemble() pairs the two by index.
    std::vector<std::vector<std::string>> groupPlaces;
    for (const ProtectedLocationGroup& group : table_.groups) {
      groupPlaces.push_back(discoverGroup(group));
      if (!active()) {
        return {};
      }
    }
    assemble(userHomes, groupPlaces);
    // A plan cut short would look complete to the caller, so it is dropped as a whole.
    return active() ? std::move(candidates_) : Candidates{};
  }

 private:
  bool active() const { return control_.active(); }

  std::optional<std::uint64_t> deviceOf(const std::string& path) const {
    if (!active()) {
      return std::nullopt;
    }
    // This call may block, so control is checked again afterwards and an answer that comes too
    // late is discarded.
    auto device = environment_.directoryDevice(path);
    return active() ? device : std::nullopt;
  }

  // Read again while it is unknown: a root that could not be read at first may be readable now.
  std::optional<std::uint64_t> rootDevice() {
    if (!rootDevice_) {
      rootDevice_ = deviceOf(root_);
    }
    return rootDevice_;
  }

  // The device of `path` when every step from the root down to it is a real directory.
  std::optional<std::uint64_t> deviceBelowRoot(const std::string& path) const {
    if (!active() || !isPathInside(path, root_)) {
      return std::nullopt;
    }
    // For root /data and path /data/u/Docs, this reads /data, /data/u and /data/u/Docs in turn. A
    // missing step, or a link that the environment does not count as a directory, ends the walk.
    // Looking only at the last step would miss a link in the middle that leads elsewhere. The
    // device returned is the last step's.
    std::optional<std::uint64_t> device = deviceOf(root_);
    std::string step = root_;
    for (const std::string& component : pathComponents(std::string_view(path).substr(root_.size()))) {
      if (!device) {
        return std::nullopt;
      }
      step = appendPathComponent(step, component);
      device = deviceOf(step);
    }
    return device;
  }

  bool isOnRootDevice(const std::string& path) {
    if (!active()) {
      return false;
    }
    const std::optional<std::uint64_t> device = rootDevice();
    // Two empty optionals compare equal, so the root's device must be known before the comparison
    // means anything.
    return device && deviceBelowRoot(path) == device;
  }

  // A rule that matches the root does not remove it, since the root is what the scan was asked to
  // read.
  bool isKept(const std::string& path) const { return path == root_ || !exclusions_.isExcluded(path); }

  // Inside the root, not excluded, a real directory on the root's device, and still planning.
  bool isUsable(const std::string& directory) {
    // The path and exclusion tests come first, so that devices are read only for places that pass
    // them.
    return isPathInside(directory, root_) && isKept(directory) && active() && rootDevice() &&
           isOnRootDevice(directory);
  }

  // The names in `folder` (never "." or ".."), opened from the root without following links; at
  // most `maximumEntries` looked at. Nothing when it cannot be listed.
  std::vector<std::string> listNames(const std::string& folder, std::optional<std::size_t> maximumEntries) const {
    std::vector<std::string> names;
    auto opened = openatPath(root_, folder, OpenatPathTarget::directory, OpenatPathRoot::asGiven,
                             [this] { return active(); });
    if (!opened) {
      return names;
    }
    const std::unique_ptr<DIR, ListingStreamCloser> stream(fdopendir(opened->get()));
    if (!stream) {
      return names;
    }
    // The stream owns the descriptor only once fdopendir() has succeeded. Until then `opened`
    // keeps it, so a failure still closes it; released here, it is not closed twice.
    opened->release();
    std::size_t examined = 0;
    while (active() && (!maximumEntries || examined < *maximumEntries)) {
      const dirent* entry = readdir(stream.get());
      // readdir() gives null at the end and on an error alike; either way the names read so far
      // are kept.
      if (entry == nullptr) {
        break;
      }
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") {
        continue;
      }
      // Counts names before the caller filters them: with a limit of 100, the listing stops after
      // 100 names even if none of them turns out to be a place.
      examined += 1;
      names.emplace_back(name);
    }
    return names;
  }

  // Tries a configured directory inside the root first, in the table's order, and falls back to
  // the users folder at the top of the root's volume.
  std::optional<std::string> usersDirectory() {
    std::vector<std::string> directories;
    for (const std::string& directory : table_.usersDirectories) {
      directories.push_back(standardAbsolutePath(directory));
    }
    for (const std::string& directory : directories) {
      if (isPathInside(directory, root_)) {
        return directory;
      }
    }
    // With /home in the table and a root of /home/u, the other homes lie outside the scan, so
    // there is nothing to look for.
    if (std::ranges::any_of(directories, [&](const std::string& directory) { return isPathInside(root_, directory); }) ||
        table_.usersFolderBelowVolumeRoot.empty() || !active()) {
      return std::nullopt;
    }
    const std::optional<std::string> volumeRoot = environment_.volumeRoot(root_);
    if (!volumeRoot || !active()) {
      return std::nullopt;
    }
    // For a volume mounted at /mnt/disk and a table folder of `home`, this gives /mnt/disk/home. A
    // root of /mnt/disk/data does not contain it, so the check below answers nothing.
    std::string directory = belowFolder(standardAbsolutePath(*volumeRoot), table_.usersFolderBelowVolumeRoot);
    return isPathInside(directory, root_) ? std::optional(std::move(directory)) : std::nullopt;
  }

  std::vector<std::string> discoverUserHomes() {
    std::vector<std::string> homes;
    const std::optional<std::string> directory = usersDirectory();
    if (!directory || !isUsable(*directory)) {
      return homes;
    }
    for (const std::string& name : listNames(*directory, std::nullopt)) {
      const std::string path = appendPathComponent(*directory, name);
      // Whether the entry is a real directory is not tested here; accept() does that when the
      // homes are appended.
      if (active() && !isHiddenName(name) && isKept(path)) {
        homes.push_back(path);
      }
    }
    return homes;
  }

  bool isPlaceEntry(std::string_view name, const ProtectedLocationGroup& group) const {
    // Case does not matter for the suffix, and an empty suffix lets through every name that is not
    // hidden.
    if (isHiddenName(name) || !lowercased(name).ends_with(lowercased(group.entrySuffix))) {
      return false;
    }
    if (!group.skipsOwnApp) {
      return true;
    }
    const std::string lowered = lowercased(name);
    // An own name counts anywhere in the entry: `Tool` rules out `org.sample.tool`. An empty own
    // name would match every entry, so the table must not hold one.
    return std::ranges::none_of(table_.ownAppNames, [&](const std::string& own) {
      return lowered.find(lowercased(own)) != std::string::npos;
    });
  }

  std::vector<std::string> discoverGroup(const ProtectedLocationGroup& group) {
    std::vector<std::string> places;
    // Group folders are given relative to the home, so without one there is nothing to resolve.
    if (!home_) {
      return places;
    }
    for (const std::string& folder : group.folders) {
      if (std::string path = belowFolder(*home_, folder); isUsable(path)) {
        places.push_back(std::move(path));
      }
    }
    for (const std::string& listed : group.listedFolders) {
      const std::string folder = belowFolder(*home_, listed);
      // A root that is itself one entry of the folder is the only entry inside it.
      if (root_ != folder && deletingLastPathComponent(root_) == folder) {
        // The folder lies above the root here and must not be listed, so the root's own name is
        // judged as the entry. For a listed folder `apps` and a root of apps/one below the home,
        // the single place is the data folder inside apps/one.
        if (isPlaceEntry(lastPathComponent(root_), group)) {
          places.push_back(belowFolder(root_, group.entryDataFolder));
        }
        continue;
      }
      if (!isUsable(folder)) {
        continue;
      }
      for (const std::string& name : listNames(folder, group.maximumListedEntries)) {
        const std::string entry = appendPathComponent(folder, name);
        if (active() && isPlaceEntry(name, group) && isKept(entry)) {
          // The data folder may not exist. accept() later drops a place that has no device.
          places.push_back(belowFolder(entry, group.entryDataFolder));
        }
      }
    }
    return places;
  }

  // Inside the root (and not excluded unless it is the root), not planned yet, and with
  // `onRootDevice` a real directory on the root's device.
  bool accept(const std::string& path, ScanAccessCheckKind kind, bool onRootDevice) {
    const bool inside = path == root_ || (isStrictDescendantPath(path, root_) && !exclusions_.isExcluded(path));
    // The first kind wins: a path that is both a home folder and a group's place keeps the kind it
    // was planned with first. The device test stands last because it reads every step of the path.
    if (!inside || taken_.contains(path) || (onRootDevice && !isOnRootDevice(path))) {
      return false;
    }
    taken_.insert(path);
    candidates_.push_back({path, kind});
    return true;
  }

  // The preferred places first, then the rest in ascending order, until `limit` were planned.
  void appendRanked(const std::vector<std::string>& discovered, const ProtectedLocationGroup& group) {
    // The set removes duplicates and puts the paths in ascending order.
    std::set<std::string> remaining;
    for (const std::string& path : discovered) {
      remaining.insert(standardAbsolutePath(path));
    }
    std::vector<std::string> ordered;
    if (home_) {
      for (const std::string& preferred : group.preferred) {
        // Erasing tests and removes at once: a preferred place counts only if it was discovered,
        // and cannot appear again among the rest.
        if (std::string path = belowFolder(*home_, preferred); remaining.erase(path) > 0) {
          ordered.push_back(std::move(path));
        }
      }
    }
    // With b preferred, a, b and c discovered and a limit of 2, the order is b, a, c; b and a are
    // planned if both are accepted.
    ordered.insert(ordered.end(), remaining.begin(), remaining.end());
    std::size_t accepted = 0;
    for (const std::string& path : ordered) {
      if (accepted >= group.limit || !active()) {
        return;
      }
      // Only accepted places use up the limit, so one that was already planned or lies on another
      // device makes room for the next.
      accepted += accept(path, group.kind, true) ? 1 : 0;
    }
  }

  void appendOtherUserHomes(std::vector<std::string> homes) {
    // Directory order depends on the file system; sorting gives the same plan for the same homes.
    std::ranges::sort(homes);
    for (const std::string& home : homes) {
      if (!active()) {
        return;
      }
      const std::string path = standardAbsolutePath(home);
      const std::string_view name = lastPathComponent(path);
      // When no home is known, the comparison with the empty home_ is false, so each home found
      // here counts as another user's.
      if (path == home_ || isHiddenName(name) || std::ranges::find(table_.usersDirectoryNonHomes, name) !=
                                                   table_.usersDirectoryNonHomes.end()) {
        continue;
      }
      accept(path, ScanAccessCheckKind::otherUserHome, true);
    }
  }

  void assemble(const std::vector<std::string>& userHomes, const std::vector<std::vector<std::string>>& groupPlaces) {
    // Planned first and without the device test, which a root that cannot be read would fail.
    accept(root_, ScanAccessCheckKind::scanRoot, false);
    if (home_) {
      for (const ProtectedLocationTable::HomeFolder& folder : table_.homeFolders) {
        if (!active()) {
          break;
        }
        accept(belowFolder(*home_, folder.name), folder.kind, true);
      }
    }
    // Groups follow the home folders, so a place named by both keeps the home folder's kind and
    // does not count towards the group's limit.
    for (std::size_t index = 0; index < table_.groups.size(); ++index) {
      appendRanked(groupPlaces[index], table_.groups[index]);
    }
    appendOtherUserHomes(userHomes);
  }

  // The table, environment, rules and control are borrowed, so a run must not outlive the call
  // that created it.
  const ProtectedLocationTable& table_;
  const ProtectedLocationEnvironment& environment_;
  const std::string root_;
  const ExclusionRules& exclusions_;
  const ScanIOControl& control_;
  std::optional<std::string> home_;
  std::optional<std::uint64_t> rootDevice_;
  Candidates candidates_;
  std::set<std::string, std::less<>> taken_;
};

}  // namespace

ProtectedLocationEnvironment ProtectedLocationEnvironment::system() {
  ProtectedLocationEnvironment environment;
  environment.currentUserHome = [] { return currentUserHomeDirectoryPath(); };
  environment.directoryDevice = [](const std::string& path) -> std::optional<std::uint64_t> {
    // Links are not followed, so a symbolic link as the last component is no directory and has no
    // device. deviceBelowRoot() relies on this at each step.
    const auto status = statPath(path, FollowLinks::no);
    return status && status->isDirectory() ? std::optional(status->device) : std::nullopt;
  };
  environment.volumeRoot = [](const std::string& path) -> std::optional<std::string> {
    const auto mount = mountContaining(path);
    return mount ? std::optional(mount->mountPoint) : std::nullopt;
  };
  return environment;
}

ProtectedLocationDiscovery::ProtectedLocationDiscovery(ProtectedLocationTable table,
                                                       ProtectedLocationEnvironment environment)
    : table_(std::move(table)), environment_(std::move(environment)) {}

std::vector<ProtectedLocationAccessCandidate> ProtectedLocationDiscovery::plan(const std::string& rootPath,
                                                                              const ExclusionRules& exclusions,
                                                                              const ScanIOControl& control) const {
  // All progress lives in this temporary, so each plan starts afresh and leaves the discovery
  // unchanged.
  return DiscoveryRun(table_, environment_, rootPath, exclusions, control).plan();
}

std::vector<ProtectedLocationAccessCandidate> planProtectedLocationCandidates(const std::string& rootPath,
                                                                             const ExclusionRules& exclusions,
                                                                             const ScanIOControl& control) {
  // Inside the plan's own deadline: the settings file lies below the home, which may hang.
  const XdgUserDirectories userFolders = readXdgUserDirectories().value_or(XdgUserDirectories{});
  // If the settings could not be read, the table is built from default-constructed user folders,
  // so there is still a plan.
  const ProtectedLocationDiscovery discovery(ProtectedLocationTable::linuxDefault(userFolders),
                                             ProtectedLocationEnvironment::system());
  return discovery.plan(rootPath, exclusions, control);
}

}  // namespace quorrel
