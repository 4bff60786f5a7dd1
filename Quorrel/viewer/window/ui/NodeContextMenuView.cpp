/*
 * Turns the menu's entries, in their order, into separators and actions once, in the constructor.
 * A triggered action passes its entry's role to the stored menu.
 */
#include "Quorrel/viewer/window/ui/NodeContextMenuView.h"

#include <QKeySequence>
#include <utility>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/MenuItemText.h"

namespace quorrel {

NodeContextMenuView::NodeContextMenuView(NodeContextMenu menu, QWidget* parent)
    : QMenu(parent), menu_(std::move(menu)) {
  setObjectName(QStringLiteral("viewer.item.context-menu"));
  // QMenu shows no tool tips for its actions unless this is on, so the help texts set below would
  // stay hidden.
  setToolTipsVisible(true);
  for (const NodeContextMenuEntry& entry : menu_.entries()) {
    if (entry.role == NodeContextMenuEntry::Role::separator) {
      addSeparator();
      continue;
    }
    QAction* action = addAction(menuItemText(entry.title));
    action->setEnabled(entry.enabled);
    action->setToolTip(QString::fromStdString(entry.help));
    action->setStatusTip(QString::fromStdString(entry.accessibilityHint));
    action->setShortcut(QKeySequence(QString::fromStdString(entry.shortcut), QKeySequence::PortableText));
    if (!entry.symbol.empty()) {
      action->setIcon(SymbolIcons::icon(entry.symbol));
    }
    // The role is copied out so that the lambda keeps a value, not a reference to the loop's
    // entry.
    const NodeContextMenuEntry::Role role = entry.role;
    QObject::connect(action, &QAction::triggered, this, [this, role] { menu_.choose(role); });
  }
}

}  // namespace quorrel
