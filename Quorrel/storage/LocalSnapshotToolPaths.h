#pragma once

#include <string>

namespace quorrel {

// Where the disk tool and the backup tool that list and delete local snapshots are. Fixed in the
// product, never taken from PATH, the environment or a setting; tests point them at scripts.
// Linux has neither tool, so in the product every run of them fails to start and the local
// snapshots are reported unavailable.
struct LocalSnapshotToolPaths {
  std::string diskTool = "/usr/sbin/diskutil";
  std::string timeMachineTool = "/usr/bin/tmutil";

  friend bool operator==(const LocalSnapshotToolPaths&, const LocalSnapshotToolPaths&) = default;
};

}  // namespace quorrel
