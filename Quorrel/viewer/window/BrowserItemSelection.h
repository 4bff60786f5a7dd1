#pragma once

#include <optional>
#include <span>
#include <string>

#include "Quorrel/viewer/window/SelectionPathSet.h"

namespace quorrel {

// The selection of a viewer's file browsers: the selected paths, the focused one, the anchor of
// a range selection and the paths a range selection is added to. Nothing ties the fields
// together: the focus and the anchor may name paths that are neither selected nor shown. Paths
// are compared as bytes. A plain value, used on the main queue.
struct BrowserItemSelection {
  using PathSet = SelectionPathSet;

  PathSet paths;
  std::optional<std::string> focusedPath;
  std::optional<std::string> anchorPath;
  PathSet rangeBase;  // the selection as it stood before the current range

  // Just `path`, focused and anchoring.
  static BrowserItemSelection single(const std::string& path) { return {{path}, path, path, {}}; }

  // The path that stands for the selection: the focus while it is selected, else the smallest
  // selected path; nothing when nothing is selected.
  std::optional<std::string> primaryPath() const;

  // A click on `target` among `rows` (display order): plain, with Shift (`extending`: the range
  // from the anchor, added to the base) and with Ctrl (`toggling`: one path in or out). A Shift
  // click on a path that is not a row counts as a plain or a Ctrl click.
  void select(const std::string& target, std::span<const std::string> rows, bool extending, bool toggling);

  // The arrow keys: the focus one row on (`forward`, the Down key) or back, clamped at the ends,
  // then a click there, extending with Shift. Without a focus among the rows, forward goes to the
  // first row and back to the last. Nothing without rows.
  void moveFocus(std::span<const std::string> rows, bool forward, bool extending);

  friend bool operator==(const BrowserItemSelection&, const BrowserItemSelection&) = default;
};

}  // namespace quorrel
