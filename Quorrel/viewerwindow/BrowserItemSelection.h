#pragma once

#include <optional>
#include <set>
#include <string>

namespace quorrel {

// The selection of a viewer's file browsers: the selected paths, the focused one, the anchor of
// a range selection and the paths a range selection started from.
struct BrowserItemSelection {
  std::set<std::string> paths;
  std::optional<std::string> focusedPath;
  std::optional<std::string> anchorPath;
  std::set<std::string> rangeBase;

  // Just `path`, focused and anchoring.
  static BrowserItemSelection single(const std::string& path) { return {{path}, path, path, {}}; }

  friend bool operator==(const BrowserItemSelection&, const BrowserItemSelection&) = default;
};

}  // namespace quorrel
