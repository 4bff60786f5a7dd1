/*
 * Works out row filtering, cell geometry, strengths, texts and cursor movement for the heat map.
 * visibleRows yields indices into model.rows, and the cursor's row is a position in that list, so
 * the key and accessibility methods look a row up in two steps and need the same list that is on
 * screen. The stored cursor can end up beyond a list that has since shrunk, so its readers clamp
 * or range-check it. selectionChanged moves the cursor and also runs the timed note through the
 * clock, the main queue and a token.
 */
#include "Quorrel/viewer/visualizations/HeatmapViewState.h"

#include <algorithm>
#include <chrono>
#include <numeric>

#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// The upper bound must not be negative, because std::clamp requires its low bound not to exceed
// its high one. Callers rule out an empty row list first.
std::int64_t heatmapClamp(std::int64_t value, std::int64_t upper) { return std::clamp<std::int64_t>(value, 0, upper); }

std::int64_t heatmapRowTotal(const HeatmapRowModel& row) {
  std::int64_t total = 0;
  for (std::int64_t cell : row.cells) {
    // The builtin stores the wrapped sum on overflow, so the total is replaced with the maximum
    // and a huge row reads as huge rather than negative.
    if (__builtin_add_overflow(total, cell, &total)) {
      total = INT64_MAX;
    }
  }
  return total;
}

}  // namespace

// Clock and queue are kept by reference and must outlive this object. The callback is invoked
// without a test, so it must hold a callable.
HeatmapViewState::HeatmapViewState(Clock& clock, Executor& mainQueue, std::function<void()> changed)
    : clock_(clock), mainQueue_(mainQueue), changed_(std::move(changed)) {}

HeatmapViewState::Size HeatmapViewState::cellSize(std::size_t rows, std::size_t columns, Size panel) {
  if (rows == 0 || columns == 0) {
    return {94, 28};
  }
  const auto c = static_cast<double>(columns);
  const auto r = static_cast<double>(rows);
  // What remains after padding, row header and gaps is shared evenly: 10 columns in a panel 1234
  // wide give (1234 - 24 - 170 - 40) / 10 = 100. Outside 94 to 200 the clamp wins, so the grid can
  // be wider or narrower than the panel.
  const double width = (panel.width - 2 * gridPadding - rowHeaderWidth - gridSpacing * c) / c;
  const double height = (panel.height - 2 * gridPadding - footerHeight - headerHeight - gridSpacing * (r + 1)) / r;
  return {std::clamp(width, 94.0, 200.0), std::clamp(height, 28.0, 64.0)};
}

double HeatmapViewState::intensity(std::int64_t value, const std::vector<std::int64_t>& rowCells) {
  if (value < 1) {
    return 0.04;
  }
  // The scale is per row, so equal sizes in different rows may differ in strength. With a largest
  // cell of 200, a value of 50 gives 0.18 + 0.62 * 0.25 = 0.335.
  const std::int64_t largest = rowCells.empty() ? 0 : *std::ranges::max_element(rowCells);
  if (largest < 1) {
    return 0.18;
  }
  return 0.18 + 0.62 * static_cast<double>(value) / static_cast<double>(largest);
}

std::vector<std::size_t> HeatmapViewState::visibleRows(const HeatmapModel& model,
                                                        const InvestigationPresentationState& search) {
  std::vector<std::size_t> visible;
  for (std::size_t index = 0; index < model.rows.size(); ++index) {
    const HeatmapRowModel& row = model.rows[index];
    bool kept = true;
    if (search.isActive && row.path) {
      if (search.mode == InvestigationFilterMode::includeMatches) {
        // Context paths count here but not in the exclude branch, which drops direct matches
        // alone. Highlight mode reaches neither branch and keeps the row.
        kept = search.matchedPaths->contains(*row.path) || search.contextPaths->contains(*row.path);
      } else if (search.mode == InvestigationFilterMode::excludeMatches) {
        kept = !search.matchedPaths->contains(*row.path);
      }
    }
    if (kept) {
      visible.push_back(index);
    }
  }
  return visible;
}

double HeatmapViewState::rowOpacity(const HeatmapRowModel& row, const InvestigationPresentationState& search) {
  if (!search.isActive || search.mode != InvestigationFilterMode::highlightOnly || !row.path) {
    return 1;
  }
  return search.matchedPaths->contains(*row.path) || search.contextPaths->contains(*row.path) ? 1 : 0.28;
}

bool HeatmapViewState::rowHoldsPath(const HeatmapRowModel& row, std::string_view path) {
  return std::ranges::any_of(row.representedPaths, [path](const std::string& represented) {
    if (path == represented) {
      return true;
    }
    // The character after the prefix must be a slash, so "/a/b" holds "/a/b/c" but not "/a/bc". A
    // represented path that already ends in a slash, such as "/", has its boundary built in.
    const bool slashed = !represented.empty() && represented.back() == '/';
    return path.starts_with(represented) &&
           (slashed || (path.size() > represented.size() && path[represented.size()] == '/'));
  });
}

std::string HeatmapViewState::cellText(const HeatmapRowModel& row, const HeatmapColumnModel& column,
                                       std::int64_t value) {
  return displayedName(row.title) + " — " + column.title() + ": " + formatFileByteCount(value);
}

HeatmapViewState::EmptyState HeatmapViewState::emptyState(bool searchActive) {
  if (searchActive) {
    return {"No matching directories", "line.3.horizontal.decrease.circle", "No directory row passes the shared filter."};
  }
  return {"No file kinds", "square.grid.3x3", "This folder does not contain indexed files."};
}

// Needs at least one row. The column bound is the count itself, not one less, because column 0 is
// the row header.
HeatmapViewState::Position HeatmapViewState::clampedPosition(std::size_t rows, std::size_t columns) const {
  return {heatmapClamp(position_.row, static_cast<std::int64_t>(rows) - 1),
          heatmapClamp(position_.column, static_cast<std::int64_t>(columns))};
}

HeatmapViewState::KeyOutcome HeatmapViewState::arrow(Arrow key, const HeatmapModel& model,
                                                     const std::vector<std::size_t>& visible) {
  if (visible.empty()) {
    return {};
  }
  const auto lastRow = static_cast<std::int64_t>(visible.size()) - 1;
  const auto lastColumn = static_cast<std::int64_t>(model.columns.size());
  Position next = position_;
  next.row += key == Arrow::up ? -1 : key == Arrow::down ? 1 : 0;
  next.column += key == Arrow::left ? -1 : key == Arrow::right ? 1 : 0;
  // Clamping after the step also pulls in a stale cursor: row 9 with three visible rows becomes
  // row 2 on either Up or Down, and that counts as a move.
  next = {heatmapClamp(next.row, lastRow), heatmapClamp(next.column, lastColumn)};
  // At an edge nothing changes, so the key is left unhandled for others to take.
  if (next == position_) {
    return {};
  }
  position_ = next;
  // A sideways move reports the row's path too; a summary row is handled but reports none.
  return {true, model.rows[visible[static_cast<std::size_t>(next.row)]].path};
}

std::optional<std::string> HeatmapViewState::returnKey(const HeatmapModel& model,
                                                       const std::vector<std::size_t>& visible) const {
  // Tests the stored row without clamping, so a cursor beyond the current list opens nothing until
  // an arrow key or a selection brings it back in range.
  if (position_.row < 0 || position_.row >= std::ssize(visible)) {
    return std::nullopt;
  }
  return model.rows[visible[static_cast<std::size_t>(position_.row)]].path;
}

void HeatmapViewState::selectionChanged(const std::optional<std::string>& selected, const HeatmapModel& model,
                                        const std::vector<std::size_t>& visible) {
  if (selected) {
    // A selection that no visible row holds leaves the cursor where it was, and the column is
    // never touched.
    const auto holder = std::ranges::find_if(
        visible, [&](std::size_t index) { return rowHoldsPath(model.rows[index], *selected); });
    if (holder != visible.end()) {
      position_.row = holder - visible.begin();
    }
  }
  if (!selected) {
    feedbackVisible_ = false;
    changed_();
    return;
  }
  // Each selection takes a new token, so an older timer cannot hide a newer note. With changes at
  // 0 and 500 ms, the timer at 900 ms finds token 2 instead of 1 and does nothing; the one at 1400
  // ms hides the note.
  const std::uint64_t token = ++feedbackToken_;
  feedbackVisible_ = true;
  changed_();
  clock_.scheduleAfter(std::chrono::milliseconds(selectionFeedbackMilliseconds),
                       [this, token, alive = std::weak_ptr<const int>(alive_), &mainQueue = mainQueue_] {
                         mainQueue.post([this, token, alive] {
                           // The weak pointer expires with the object, so it must be tested before
                           // any member is read.
                           if (alive.lock() && feedbackToken_ == token) {
                             feedbackVisible_ = false;
                             changed_();
                           }
                         });
                       });
}

std::pair<std::string, std::string> HeatmapViewState::accessibilitySummary(
    const HeatmapModel& model, const std::vector<std::size_t>& visible) const {
  if (visible.empty()) {
    return {"No directory rows available.", "There is no heatmap item to open."};
  }
  const Position at = clampedPosition(visible.size(), model.columns.size());
  const HeatmapRowModel& row = model.rows[visible[static_cast<std::size_t>(at.row)]];
  const std::string title = displayedName(row.title);
  const std::string prefix = row.path ? title + ", Path " + displayedName(*row.path) : title + ", Summary row";
  std::string value;
  if (at.column == 0) {
    value = prefix + ", Total allocated " + formatFileByteCount(heatmapRowTotal(row)) + ". Directory column.";
  } else {
    const auto column = static_cast<std::size_t>(at.column - 1);
    // Column 1 maps to cell 0. A row with fewer cells than the model has columns reads as zero
    // there.
    const std::int64_t cell = column < row.cells.size() ? row.cells[column] : 0;
    value = prefix + ", " + model.columns[column].title() + " allocated " + formatFileByteCount(cell) + ".";
  }
  std::string hint = "Use Left and Right for file-kind columns, and Up and Down for directory rows. ";
  hint += row.path ? "Return opens the " + title + " directory."
                   : std::string("Return is unavailable because this is a combined summary row.");
  return {value, hint};
}

}  // namespace quorrel
