#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include "Quorrel/widgets/ui/AccessibleElementTable.h"

namespace quorrel {

class StorageAccountingBarCanvas;

// A screen reader hears the capacity bar as eight buttons: the four segments (each its band and
// evidence level, the bytes as its value, and whether pressing selects it) and then the four
// legend entries (band, evidence level and bytes). They are painted, not widgets, so their
// interfaces are made here on first ask and kept until the bar goes.
class StorageAccountingBarAccessible final : public QAccessibleWidget {
 public:
  explicit StorageAccountingBarAccessible(StorageAccountingBarCanvas* canvas);

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;

  // Once per process, before the first bar is asked for its accessible.
  static void install();

 private:
  StorageAccountingBarCanvas* canvas() const;

  AccessibleElementTable elements_;
};

}  // namespace quorrel
