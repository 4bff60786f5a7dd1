#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scanner/ExclusionRules.h"
#include "core/volume/records/FSDelta.h"

namespace quorrel {

// The set of directory subtrees waiting for a targeted rescan: nested paths merged away, and
// too many roots collapsed into the scan root, which stands for a full recovery.
struct TargetedRescanRoots {
  // P lies in Q when it is Q or below it (exact string comparison, as the paths were passed).
  static bool liesIn(std::string_view path, std::string_view root);

  // Adds `newPaths` in order to `pending`: one lying in an in-flight or pending root is dropped,
  // pending roots lying in a new one are replaced by it. When the set would grow past `limit`
  // roots it becomes the scan root alone and the remaining new paths are not looked at.
  static std::vector<std::string> merge(std::vector<std::string> pending, const std::vector<std::string>& newPaths,
                                        const std::vector<std::string>& inFlight, const std::string& scanRoot,
                                        std::int64_t limit);

  // The directories whose contents the events ask to rescan, sorted, none inside another: a
  // directory's own path, a file's parent. Excluded paths give none.
  static std::vector<std::string> normalize(const std::vector<FSDelta>& deltas, const ExclusionRules& exclusions,
                                            const std::function<bool(const std::string&)>& isDirectory);
};

}  // namespace quorrel
