#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/access/ProtectedLocationAccessCandidate.h"
#include "Quorrel/access/ProtectedLocationTable.h"
#include "core/scanner/ExclusionRules.h"
#include "core/scanner/ScanIOControl.h"

namespace quorrel {

// What discovery asks of the system; tests replace any of it.
struct ProtectedLocationEnvironment {
  // The current user's home (the password database's), or nothing.
  std::function<std::optional<std::string>()> currentUserHome;
  // The device of the item at a path when lstat says it is a directory (never through a final
  // link); nothing otherwise.
  std::function<std::optional<std::uint64_t>(const std::string& path)> directoryDevice;
  // The mount point of the volume that holds a path, or nothing.
  std::function<std::optional<std::string>(const std::string& path)> volumeRoot;

  static ProtectedLocationEnvironment system();
};

// Decides which protected places below a scan root the access check probes: the root first, then
// the current user's home folders, the table's groups in order, and the other users' homes, each
// path once (with the kind it was first planned as).
//
// It looks only inside the root, never through a symbolic link (every folder is checked with an
// lstat walk from the root, listed through openatPath), only on the root's own device, and never
// at a path the scan's exclusion rules exclude (the root itself aside). Listings are one level
// deep and bounded. Blocking: runs as one scan I/O broker operation and gives up with an empty
// plan once the control turns inactive.
class ProtectedLocationDiscovery {
 public:
  ProtectedLocationDiscovery(ProtectedLocationTable table, ProtectedLocationEnvironment environment);

  std::vector<ProtectedLocationAccessCandidate> plan(const std::string& rootPath, const ExclusionRules& exclusions,
                                                     const ScanIOControl& control) const;

 private:
  ProtectedLocationTable table_;
  ProtectedLocationEnvironment environment_;
};

// The plan for this system: the Linux table and the real file system.
std::vector<ProtectedLocationAccessCandidate> planProtectedLocationCandidates(const std::string& rootPath,
                                                                             const ExclusionRules& exclusions,
                                                                             const ScanIOControl& control);

}  // namespace quorrel
