/*
 * Works out a popover's rectangle with plain integer geometry, then applies it to real widgets.
 * Showing goes through the calculation twice: first with the widget's own size, before it is
 * visible, and again with the frame size the desktop gave it. Both passes use the same anchor and
 * screen area, taken once in global coordinates.
 */
#include "Quorrel/widgets/ui/PopoverPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quorrel {
namespace {

// `start` moved so that [start, start + length) lies in [low, high), or at `low` when it is longer.
int clampedStart(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

QRect PopoverPlacement::place(QSize popover, const QRect& anchor, const QRect& available, Side side,
                              Alignment alignment) {
  const QSize size = popover.boundedTo(available.size());
  const int gap = kGap;
  QPoint at;
  if (side == Side::trailing) {
    // QRect::right() and bottom() are the last pixel inside, hence the + 1 to reach the first one
    // outside.
    const int right = anchor.right() + 1 + gap;
    const int left = anchor.left() - gap - size.width();
    const int roomRight = available.right() + 1 - right;
    const int roomLeft = anchor.left() - gap - available.left();
    at = {roomRight >= size.width() || roomRight >= roomLeft ? right : left, anchor.top()};
  } else {
    const int below = anchor.bottom() + 1 + gap;
    const int above = anchor.top() - gap - size.height();
    const int roomBelow = available.bottom() + 1 - below;
    const int roomAbove = anchor.top() - gap - available.top();
    const bool fitsPreferred = side == Side::below ? roomBelow >= size.height() : roomAbove >= size.height();
    // A tie in room keeps the preferred side. With 1080 rows free, an anchor on rows 870 to 899
    // and a popover 300 high, below starts at 904 and has room for 176, above has 866, so it opens
    // above at 566.
    const bool belowWins = side == Side::below ? fitsPreferred || roomBelow >= roomAbove
                                               : !fitsPreferred && roomBelow > roomAbove;
    const int x = alignment == Alignment::leading ? anchor.left() : anchor.right() + 1 - size.width();
    at = {x, belowWins ? below : above};
  }
  return {clampedStart(at.x(), size.width(), available.left(), available.right() + 1),
          clampedStart(at.y(), size.height(), available.top(), available.bottom() + 1), size.width(), size.height()};
}

QRect availableScreenArea(const QPoint& global) {
  const QScreen* screen = QGuiApplication::screenAt(global);
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

void showPopover(QWidget& popover, const QWidget& anchor, PopoverPlacement::Side side,
                 PopoverPlacement::Alignment alignment) {
  // Must come before the size is read below, as placement depends on the final size.
  popover.adjustSize();
  const QRect global(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
  const QRect available = availableScreenArea(global.center());
  // Without a screen there is nothing to clamp against, so the popover goes to the anchor's bottom
  // left corner and the correction after show() is skipped.
  if (available.isEmpty()) {
    popover.move(global.bottomLeft());
  } else {
    const QRect frame = PopoverPlacement::place(popover.size(), global, available, side, alignment);
    if (frame.size() != popover.size()) {
      popover.resize(frame.size());
    }
    popover.move(frame.topLeft());
  }
  popover.show();
  // Where the desktop frames even a popup, or offsets it, its frame is known only now: move that
  // frame to its place.
  if (const QRect shown = popover.frameGeometry(); !available.isEmpty()) {
    const QRect wanted = PopoverPlacement::place(shown.size(), global, available, side, alignment);
    if (wanted.topLeft() != shown.topLeft()) {
      popover.move(popover.pos() + (wanted.topLeft() - shown.topLeft()));
    }
  }
}

}  // namespace quorrel
