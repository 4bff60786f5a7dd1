/*
 * Arranges items in a wrapping grid of equal cells. The height query and the real placement both
 * run arrange(), so the height promised for a width is the one used. Sizes are worked out from the
 * items' hints on each call and nothing is cached.
 */
#include "Quorrel/settings/ui/CustomColorWellGrid.h"

#include <algorithm>

namespace quorrel {
namespace {

constexpr int kColumnSpacing = 8;

}  // namespace

CustomColorWellGrid::CustomColorWellGrid(int minimumColumnWidth, int rowSpacing, QWidget* parent)
    : QLayout(parent), minimumColumnWidth_(minimumColumnWidth), rowSpacing_(rowSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and takeAt(0) returns null once none are left, which ends the loop.
CustomColorWellGrid::~CustomColorWellGrid() {
  while (QLayoutItem* item = takeAt(0)) {
    delete item;
  }
}

int CustomColorWellGrid::columnWidth() const {
  int width = minimumColumnWidth_;
  for (const QLayoutItem* item : items_) {
    width = std::max(width, item->sizeHint().width());
  }
  return width;
}

int CustomColorWellGrid::columnCount(int width) const {
  // n columns have n - 1 gaps, so one gap is added to the width before dividing. With columns of
  // 160 and a width of 500 that is 508 / 168 = 3, and they need 496.
  return std::max(1, (width + kColumnSpacing) / (columnWidth() + kColumnSpacing));
}

void CustomColorWellGrid::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* CustomColorWellGrid::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int CustomColorWellGrid::rowHeight() const {
  int height = 0;
  for (const QLayoutItem* item : items_) {
    height = std::max(height, item->sizeHint().height());
  }
  return height;
}

QSize CustomColorWellGrid::sizeHint() const {
  const int width = 2 * columnWidth() + kColumnSpacing;
  return {width, heightForWidth(width)};
}

// One column is the narrowest form, so the height is that of all items stacked.
QSize CustomColorWellGrid::minimumSize() const { return {columnWidth(), heightForWidth(columnWidth())}; }

int CustomColorWellGrid::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void CustomColorWellGrid::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Returns the height the items take at the rectangle's width.
int CustomColorWellGrid::arrange(const QRect& rect, bool apply) const {
  if (items_.isEmpty()) {
    return 0;
  }
  const int columns = columnCount(rect.width());
  // Spare width is shared out: 500 over 3 columns gives (500 - 16) / 3 = 161, and the pixel left
  // over stays at the right.
  const int columnWidth = (rect.width() - (columns - 1) * kColumnSpacing) / columns;
  const int height = rowHeight();
  // Rounds up, so 7 items in 3 columns take 9 / 3 = 3 rows.
  const int rows = (static_cast<int>(items_.size()) + columns - 1) / columns;
  if (apply) {
    for (int index = 0; index < items_.size(); ++index) {
      const int column = index % columns;
      const int row = index / columns;
      items_[index]->setGeometry(QRect(rect.x() + column * (columnWidth + kColumnSpacing),
                                       rect.y() + row * (height + rowSpacing_), columnWidth, height));
    }
  }
  return rows * height + (rows - 1) * rowSpacing_;
}

}  // namespace quorrel
