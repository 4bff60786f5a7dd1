#pragma once

#include <QPointer>
#include <QSplitter>
#include <QWidget>

#include <optional>
#include <string>

namespace quorrel {

// The strip at the top of the file-browser pane that moves the divider between the
// visualisation above and the file browser below: it finds the nearest enclosing splitter whose
// panes are stacked top to bottom (side-by-side ones are passed over) and sets its first
// divider; the splitter keeps its own limits. A screen reader adjusts it as a splitter, 40 points
// a step. It draws nothing and never takes the keyboard focus. Main queue only.
class BottomFileBrowserSplitDividerGrip final : public QWidget {
 public:
  struct DragState {
    double initialDividerPosition = 0;  // the first pane's height at the press
    double initialPointerY = 0;         // in window coordinates, y down

    friend bool operator==(const DragState&, const DragState&) = default;
  };

  static constexpr int accessibilityStep = 40;

  explicit BottomFileBrowserSplitDividerGrip(QWidget* parent = nullptr);

  // Where divider 0 goes for the pointer at `pointerY`: dragging up by d grows the bottom pane
  // by d. Always from the start values, so errors never add up.
  static double dividerPosition(const DragState& state, double pointerY);
  // "240 points high" for a pane 239.6 points high (halves away from zero).
  static std::string heightText(double height);

  // The file browser's height as read out, or none without a splitter of two panes.
  std::optional<std::string> accessibilityValue() const;
  // File browser 40 points taller (increment) or shorter; false without a splitter of two panes.
  bool accessibilityIncrement();
  bool accessibilityDecrement();

  const std::optional<DragState>& dragState() const { return dragState_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QSplitter* stackedSplitter() const;
  bool moveDividerBy(int delta);
  static void setDividerPosition(QSplitter& splitter, int position);

  QPointer<QSplitter> splitter_;
  std::optional<DragState> dragState_;
};

}  // namespace quorrel
