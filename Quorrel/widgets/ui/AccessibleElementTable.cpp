/*
 * Keeps the id of one registered interface per index: element() fills a slot on first use,
 * indexOf() searches the filled slots and the destructor deletes them.
 */
#include "Quorrel/widgets/ui/AccessibleElementTable.h"

namespace quorrel {

AccessibleElementTable::~AccessibleElementTable() {
  for (const QAccessible::Id id : ids_) {
    if (id != 0) {
      QAccessible::deleteAccessibleInterface(id);
    }
  }
}

QAccessibleInterface* AccessibleElementTable::element(int index) const {
  const auto slot = static_cast<std::size_t>(index);
  // Asking for 5 first adds slots 0 to 5 and leaves 0 to 4 unmade.
  if (ids_.size() <= slot) {
    ids_.resize(slot + 1, 0);
  }
  if (ids_[slot] == 0) {
    ids_[slot] = QAccessible::registerAccessibleInterface(make_(index));
  }
  return QAccessible::accessibleInterface(ids_[slot]);
}

int AccessibleElementTable::indexOf(const QAccessibleInterface* element) const {
  for (std::size_t index = 0; index < ids_.size(); ++index) {
    if (ids_[index] != 0 && QAccessible::accessibleInterface(ids_[index]) == element) {
      return static_cast<int>(index);
    }
  }
  return -1;
}

}  // namespace quorrel
