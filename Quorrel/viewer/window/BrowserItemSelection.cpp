/*
 * Keeps a range selection as a base plus the rows between anchor and target, rebuilt on every
 * extending click, so a range can shrink as well as grow. A click that does not extend sets a new
 * anchor and base. The arrow keys pick a neighbouring row and go through the same select().
 * Positions are looked up by path in the rows given with each call, so the rows may change between
 * calls.
 */
#include "Quorrel/viewer/window/BrowserItemSelection.h"

#include <algorithm>

namespace quorrel {
namespace {

std::optional<std::size_t> selectionRowIndex(std::span<const std::string> rows, const std::string& path) {
  const auto found = std::ranges::find(rows, path);
  return found == rows.end() ? std::nullopt : std::optional(static_cast<std::size_t>(found - rows.begin()));
}

std::optional<std::size_t> selectionRowIndex(std::span<const std::string> rows, const std::optional<std::string>& path) {
  return path ? selectionRowIndex(rows, *path) : std::nullopt;
}

// `paths` less every row; stops reading the rows once nothing is left to remove.
BrowserItemSelection::PathSet selectionOutsideRows(const BrowserItemSelection::PathSet& paths,
                                                   std::span<const std::string> rows) {
  BrowserItemSelection::PathSet outside = paths;
  for (const std::string& row : rows) {
    if (outside.empty()) {
      break;
    }
    outside.erase(row);
  }
  return outside;
}

}  // namespace

std::optional<std::string> BrowserItemSelection::primaryPath() const {
  if (focusedPath && paths.contains(*focusedPath)) {
    return focusedPath;
  }
  // Views are compared without copying; only the winner becomes a string.
  std::optional<std::string_view> smallest;
  for (const std::string_view path : paths) {
    if (!smallest || path < *smallest) {
      smallest = path;
    }
  }
  return smallest ? std::optional<std::string>(*smallest) : std::nullopt;
}

void BrowserItemSelection::select(const std::string& target, std::span<const std::string> rows, bool extending,
                                  bool toggling) {
  const std::optional<std::size_t> targetRow = extending ? selectionRowIndex(rows, target) : std::nullopt;
  if (targetRow) {
    std::optional<std::size_t> anchorRow = selectionRowIndex(rows, anchorPath);
    // With the anchor no longer among the rows, the range starts at the focus, or failing that at
    // the target itself. The base keeps only selected paths outside the rows.
    if (!anchorRow) {
      anchorRow = selectionRowIndex(rows, focusedPath).value_or(*targetRow);
      anchorPath = rows[*anchorRow];
      rangeBase = selectionOutsideRows(paths, rows);
    }
    // Shift with Ctrl adds to what is selected now, so the earlier range survives.
    if (toggling) {
      rangeBase.insert(paths.begin(), paths.end());
    }
    // With rows a to e, an empty base and the anchor on b, a target of d selects b, c and d; a
    // next target of a selects just a and b.
    const std::size_t first = std::min(*targetRow, *anchorRow);
    const std::size_t last = std::max(*targetRow, *anchorRow);
    PathSet selected = rangeBase;
    selected.insert(rows.begin() + static_cast<std::ptrdiff_t>(first),
                    rows.begin() + static_cast<std::ptrdiff_t>(last + 1));
    paths = std::move(selected);
    focusedPath = target;
    return;
  }
  if (toggling) {
    if (!paths.erase(target)) {
      paths.insert(target);
    }
    // The target is now the anchor, which every range from it covers anyway, so the base leaves it
    // out.
    rangeBase = paths;
    rangeBase.erase(target);
  } else {
    paths = {target};
    rangeBase.clear();
  }
  anchorPath = target;
  focusedPath = target;
}

void BrowserItemSelection::moveFocus(std::span<const std::string> rows, bool forward, bool extending) {
  if (rows.empty()) {
    return;
  }
  std::size_t next = forward ? 0 : rows.size() - 1;
  if (const std::optional<std::size_t> focusRow = selectionRowIndex(rows, focusedPath)) {
    // Row 0 is tested before subtracting, as the unsigned index would wrap.
    next = forward ? std::min(*focusRow + 1, rows.size() - 1) : (*focusRow == 0 ? 0 : *focusRow - 1);
  }
  select(rows[next], rows, extending, false);
}

}  // namespace quorrel
