/*
 * Counts each unreadable item and decides whether its path is kept and reported. record() updates
 * the totals first, then uses homeRoot() to see whether a denied path speaks for a new home, which
 * may displace an ordinary path once its classification is full. The two classifications have
 * their own counts and lists of displaceable paths but share the sets of retained paths and
 * represented homes.
 */
#include "core/scanner/ScanUnreadableAccumulator.h"

#include <algorithm>
#include <cctype>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// Index of the component that holds the home folders, when the path has one.
std::optional<std::size_t> homesComponentIndex(const std::vector<std::string>& components) {
  if (!components.empty() && (components[0] == "Users" || components[0] == "home")) {
    return 0;
  }
  if (components.size() >= 4 && components[0] == "System" && components[1] == "Volumes" && components[2] == "Data" &&
      components[3] == "Users") {
    return 3;
  }
  // Component 1 is the volume's name and may be anything.
  if (components.size() > 2 && components[0] == "Volumes" && components[2] == "Users") {
    return 2;
  }
  return std::nullopt;
}

bool isSharedFolder(std::string_view name) {
  std::string lower(name);
  // Takes unsigned char because std::tolower is undefined for negative values other than EOF,
  // which bytes outside ASCII can be as plain char.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "shared";
}

}  // namespace

std::optional<std::string> ScanUnreadableAccumulator::homeRoot(std::string_view path) {
  const std::vector<std::string> components = pathComponents(standardizePath(path));
  const auto homes = homesComponentIndex(components);
  // A name has to follow the homes component: "/Users" alone gives index 0 with one component, and
  // 0 + 1 >= 1 answers nothing.
  if (!homes || *homes + 1 >= components.size() || isSharedFolder(components[*homes + 1])) {
    return std::nullopt;
  }
  std::string root;
  for (std::size_t index = 0; index <= *homes + 1; ++index) {
    root += '/';
    root += components[index];
  }
  return root;
}

std::optional<ScanUnreadableUpdate> ScanUnreadableAccumulator::record(const ScanUnreadableObservation& observation) {
  ++observedCount_;
  std::optional<std::string> newHomeRoot;
  if (observation.reason == ScanUnreadableReason::permissionDenied) {
    newHomeRoot = homeRoot(observation.path);
    // A home already represented makes this an ordinary path, with no right to displace another.
    if (newHomeRoot && retainedHomeRoots_.contains(*newHomeRoot)) {
      newHomeRoot.reset();
    }
  }
  const bool expected = observation.classification == ScanUnreadableClassification::expectedSystemRestriction;
  ++(expected ? expectedSystemRestrictionCount_ : otherCount_);
  std::int64_t& retainedCount = expected ? retainedExpectedCount_ : retainedOtherCount_;
  std::vector<std::string>& genericPaths = expected ? retainedGenericExpectedPaths_ : retainedGenericOtherPaths_;

  // Comes after the counting, so a path seen twice raises the totals twice but is reported once,
  // and before the displacement, so a repeat cannot push another path out.
  if (retainedPaths_.contains(observation.path)) {
    return std::nullopt;
  }
  std::optional<std::string> replacedPath;
  if (retainedCount >= maximumRetainedPerClassification) {
    // An empty list at the limit means that all 250 retained paths stand for homes, so even a new
    // home is turned away.
    if (!newHomeRoot || genericPaths.empty()) {
      return std::nullopt;
    }
    replacedPath = std::move(genericPaths.back());
    genericPaths.pop_back();
    retainedPaths_.erase(*replacedPath);
  }

  retainedPaths_.insert(observation.path);
  // A displacement swaps one path for another, so the count stays at 250.
  if (!replacedPath) {
    ++retainedCount;
  }
  // A path standing for a home stays off the generic list and so cannot be displaced later.
  if (newHomeRoot) {
    retainedHomeRoots_.insert(std::move(*newHomeRoot));
  } else {
    genericPaths.push_back(observation.path);
  }
  return ScanUnreadableUpdate{observation, std::move(replacedPath), observedCount_, expectedSystemRestrictionCount_,
                              otherCount_};
}

}  // namespace quorrel
