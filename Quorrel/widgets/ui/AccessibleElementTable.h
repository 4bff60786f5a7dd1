#pragma once

#include <QAccessible>

#include <functional>
#include <vector>

namespace quorrel {

// The interfaces of a widget's painted elements (grid cells, bar segments) that a screen reader
// asks for by index. They are not widgets, so each is made on first ask, registered, and deleted
// with the table.
class AccessibleElementTable {
 public:
  using Make = std::function<QAccessibleInterface*(int index)>;

  explicit AccessibleElementTable(Make make) : make_(std::move(make)) {}
  ~AccessibleElementTable();
  AccessibleElementTable(const AccessibleElementTable&) = delete;
  AccessibleElementTable& operator=(const AccessibleElementTable&) = delete;

  // The element at `index` (not negative), made now if it was never asked for.
  QAccessibleInterface* element(int index) const;
  // The index of an element made here; -1 for any other.
  int indexOf(const QAccessibleInterface* element) const;

 private:
  Make make_;
  mutable std::vector<QAccessible::Id> ids_;  // by index; 0 until asked
};

}  // namespace quorrel
