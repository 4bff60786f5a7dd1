#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace quorrel {

// Where a popover opens beside the control that opened it: on its preferred side when it fits
// there, else on the opposite side when more of it fits there, and then moved wholly inside the
// screen's available area (what panels and docks leave free), shrunk to it when larger.
struct PopoverPlacement {
  enum class Side { below, above, trailing };
  // Which edge of the control the popover lines up with: below and above, its leading or trailing
  // edge; beside it (trailing), its top.
  enum class Alignment { leading, trailing };

  static constexpr int kGap = 4;

  // The popover's frame for `popover` (its size) opened at `anchor` (the control, in global
  // coordinates) within `available`.
  static QRect place(QSize popover, const QRect& anchor, const QRect& available, Side side,
                     Alignment alignment = Alignment::leading);
};

// Moves `popover` (a top-level popup, already sized) next to `anchor` on the anchor's screen and
// shows it, kept inside that screen's available area.
void showPopover(QWidget& popover, const QWidget& anchor, PopoverPlacement::Side side,
                 PopoverPlacement::Alignment alignment = PopoverPlacement::Alignment::leading);

// The available area of the screen that shows `global`, else of the primary screen.
QRect availableScreenArea(const QPoint& global);

}  // namespace quorrel
