/*
 * Builds context menus for a folder and reads back the resulting Qt actions: text, enabled state,
 * shortcut, tooltip and icon. The owner supplies the target and the callbacks, the environment
 * supplies the read-only mode, and triggering an action must reach the owner's request callback.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/viewer/window/ui/NodeContextMenuView.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

TEST(NodeContextMenuView, ShowsTheEntriesAndTheirStatesAndChoosesThem) {
  ensureOffscreenApplication();
  std::vector<ActionRequest> requests;
  NodeContextMenu::Environment environment;
  environment.isReadOnlyModeEnabled = true;
  NodeContextMenu::Owner owner;
  owner.target = "/d/sub";
  owner.kind = NodeKind::directory;
  owner.onRequest = [&requests](ActionRequest request) { requests.push_back(std::move(request)); };
  owner.onZoomToDirectory = [](const std::string&) {};
  const NodeContextMenuView view(NodeContextMenu(std::move(owner), environment));
  QStringList lines;
  for (const QAction* action : view.actions()) {
    // Each action becomes its text, "(off)" if disabled, a space, the shortcut and the protection
    // mark. The space is there even without a shortcut, hence the trailing one after the zoom
    // entry and the double one in the Compress entry. Portable shortcut text keeps the expectation
    // the same on each platform.
    lines << (action->isSeparator()
                  ? QStringLiteral("-")
                  : action->text() + (action->isEnabled() ? "" : " (off)") + " " +
                        action->shortcut().toString(QKeySequence::PortableText) +
                        (action->toolTip() == QString::fromUtf8(NodeContextMenu::readOnlyProtection) ? " [protected]"
                                                                                                     : ""));
  }
  EXPECT_EQ(lines.join(QLatin1Char('|')).toStdString(),
            "Zoom to \u201Csub\u201D |Quick Preview Space|Reveal in File Manager Ctrl+Alt+R|Move to Trash (off) "
            "Ctrl+Backspace [protected]|Delete Permanently\u2026 (off) Ctrl+Shift+Backspace [protected]|-|Compress "
            "(off)  [protected]");
  EXPECT_FALSE(view.actions()[0]->icon().isNull()) << "the zoom symbol";
  // Index 2 is the reveal entry, which stays enabled in read-only mode.
  view.actions()[2]->trigger();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].kind, ActionRequestKind::reveal);
}

TEST(NodeContextMenuView, ShowsAFolderNameWithAnAmpersandAsItStands) {
  ensureOffscreenApplication();
  NodeContextMenu::Owner owner;
  owner.target = "/d/R&D";
  owner.kind = NodeKind::directory;
  owner.onZoomToDirectory = [](const std::string&) {};
  const NodeContextMenuView view(NodeContextMenu(std::move(owner), {}));
  // Qt takes a single ampersand in an action's text as a shortcut mark and drops it here, so an
  // unescaped name would come out as "RD".
  EXPECT_EQ(view.actions()[0]->iconText(), QStringLiteral("Zoom to \u201CR&D\u201D"))
      << "the text the menu shows, shortcut marks taken out";
}

}  // namespace
}  // namespace quorrel
