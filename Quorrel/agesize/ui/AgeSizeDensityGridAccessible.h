#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include "Quorrel/widgets/ui/AccessibleElementTable.h"

namespace quorrel {

class AgeSizeDensityGridView;

// A screen reader hears the density grid as a group of buttons, one per cell: each names its age
// and size bins with their counts, says whether pressing applies it, and presses as a click does.
// The cells are not widgets, so their interfaces are made here on first ask and kept until the
// grid goes.
class AgeSizeDensityGridAccessible final : public QAccessibleWidget {
 public:
  explicit AgeSizeDensityGridAccessible(AgeSizeDensityGridView* grid);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

  // Once per process, before the first grid is asked for its accessible.
  static void install();

 private:
  AgeSizeDensityGridView* grid() const;

  AccessibleElementTable cells_;  // by row-major index
};

}  // namespace quorrel
