#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/viewer/model/HeatmapModel.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// What the heat map shows and what its keys do, apart from drawing: the rows the active search
// leaves, cell sizes and strengths, the keyboard cursor, the texts, and the short "updating" note
// after each selection change. Qt-free; main queue only.
class HeatmapViewState {
 public:
  static constexpr double rowHeaderWidth = 170;
  static constexpr double gridPadding = 12;
  static constexpr double gridSpacing = 4;
  static constexpr double headerHeight = 24;
  static constexpr double footerHeight = 44;
  static constexpr std::int64_t selectionFeedbackMilliseconds = 900;
  static constexpr std::string_view footerText = "Cells are normalized within each row so smaller directories remain readable.";
  static constexpr std::string_view updatingText = "Updating Heat Map selection...";

  struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
  };
  // The cursor, kept unclamped: row into the visible rows, column 0 the row headers, 1… the kinds.
  struct Position {
    std::int64_t row = 0;
    std::int64_t column = 0;
    friend bool operator==(const Position&, const Position&) = default;
  };
  enum class Arrow { left, right, up, down };
  struct KeyOutcome {
    bool handled = false;
    std::optional<std::string> reportedPath;  // a folder row the cursor moved onto
  };
  struct EmptyState {
    std::string title;
    std::string symbol;
    std::string description;
    friend bool operator==(const EmptyState&, const EmptyState&) = default;
  };

  // The hide step of the selection note runs on `mainQueue` after 900 ms of `clock`;
  // `changed` is told whenever the note shows or hides.
  HeatmapViewState(Clock& clock, Executor& mainQueue, std::function<void()> changed);

  // Cells of `columns` kinds over `rows` visible rows in a panel of `panel` points.
  static Size cellSize(std::size_t rows, std::size_t columns, Size panel);
  // 0.04 below a byte; else 0.18 plus up to 0.62 in proportion to the row's largest cell.
  static double intensity(std::int64_t value, const std::vector<std::int64_t>& rowCells);
  // Indices of the rows the search leaves: summary rows always; folder rows by the mode.
  static std::vector<std::size_t> visibleRows(const HeatmapModel& model, const InvestigationPresentationState& search);
  static double rowOpacity(const HeatmapRowModel& row, const InvestigationPresentationState& search);
  // True when `path` is one the row stands for or lies below one.
  static bool rowHoldsPath(const HeatmapRowModel& row, std::string_view path);
  static std::string cellText(const HeatmapRowModel& row, const HeatmapColumnModel& column, std::int64_t value);
  static EmptyState emptyState(bool searchActive);
  // The accessibility value and hint of the whole map at the cursor.
  std::pair<std::string, std::string> accessibilitySummary(const HeatmapModel& model,
                                                           const std::vector<std::size_t>& visible) const;

  KeyOutcome arrow(Arrow key, const HeatmapModel& model, const std::vector<std::size_t>& visible);
  // The folder Return opens, or none (the key passes on).
  std::optional<std::string> returnKey(const HeatmapModel& model, const std::vector<std::size_t>& visible) const;
  // The viewer's selection changed: the cursor follows it to the first visible row holding it,
  // and the "updating" note shows for 900 ms after the last change.
  void selectionChanged(const std::optional<std::string>& selected, const HeatmapModel& model,
                        const std::vector<std::size_t>& visible);

  const Position& position() const { return position_; }
  Position clampedPosition(std::size_t rows, std::size_t columns) const;
  bool selectionFeedbackVisible() const { return feedbackVisible_; }
  std::string footer() const { return std::string(feedbackVisible_ ? updatingText : footerText); }

 private:
  Clock& clock_;
  Executor& mainQueue_;
  std::function<void()> changed_;
  Position position_;
  bool feedbackVisible_ = false;
  std::uint64_t feedbackToken_ = 0;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace quorrel
