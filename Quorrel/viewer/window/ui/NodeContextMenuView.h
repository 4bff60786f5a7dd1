#pragma once

#include <QMenu>

#include "Quorrel/viewer/window/NodeContextMenu.h"

namespace quorrel {

// Draws a NodeContextMenu as a QMenu: titles, enabled states, tool tips, shortcuts and icons, each
// action choosing its entry. Build one per opening (the menu is a snapshot) and pop it up.
class NodeContextMenuView final : public QMenu {
 public:
  explicit NodeContextMenuView(NodeContextMenu menu, QWidget* parent = nullptr);

 private:
  NodeContextMenu menu_;
};

}  // namespace quorrel
