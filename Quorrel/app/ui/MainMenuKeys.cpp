/*
 * Gives windows that carry no main menu bar the shortcuts of the menu items that make sense in any
 * window. An event filter on the application sees each window as it is shown, and equip adds one
 * QAction for each such item whose key the window does not use yet. App commands go to the perform
 * callback, while close and minimise act on the window itself. A dynamic property marks an
 * equipped window, so showing it again adds nothing.
 */
#include "Quorrel/app/ui/MainMenuKeys.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <set>
#include <variant>
#include <vector>

namespace quorrel {
namespace {

constexpr const char* equippedProperty = "quorrel.mainMenuKeys";

// Whether an item means something in any window: the app's own commands, and the two window
// commands that need no window of a kind (viewer items and text editing stay where they belong).
bool appliesToEveryWindow(const MainMenuItem& item) {
  if (item.kind != MainMenuItem::Kind::command || item.shortcut.empty()) {
    return false;
  }
  if (std::holds_alternative<AppMenuCommand>(item.command)) {
    return true;
  }
  const auto* command = std::get_if<WindowMenuCommand>(&item.command);
  return command != nullptr && (*command == WindowMenuCommand::closeWindow || *command == WindowMenuCommand::minimize);
}

std::vector<MainMenuItem> everyWindowItems() {
  std::vector<MainMenuItem> items;
  for (const MainMenuSection& section : mainMenuModel({})) {
    for (const MainMenuItem& item : section.items) {
      if (appliesToEveryWindow(item)) {
        items.push_back(item);
      }
    }
  }
  return items;
}

// The keys something in `window` answers already.
std::set<QKeySequence> keysInUse(QWidget& window) {
  // findChildren searches at any depth, and the widgets' own action lists are read as well,
  // because an action can be added to a widget it is not a child of. Disabled actions count too.
  std::set<QKeySequence> keys;
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets.push_back(&window);
  for (const QWidget* widget : widgets) {
    for (const QAction* action : widget->actions()) {
      for (const QKeySequence& key : action->shortcuts()) {
        keys.insert(key);
      }
    }
  }
  for (const QAction* action : window.findChildren<QAction*>()) {
    for (const QKeySequence& key : action->shortcuts()) {
      keys.insert(key);
    }
  }
  for (const QShortcut* shortcut : window.findChildren<QShortcut*>()) {
    keys.insert(shortcut->key());
  }
  return keys;
}

}  // namespace

MainMenuKeys::MainMenuKeys(std::function<void(AppMenuCommand)> perform) : perform_(std::move(perform)) {
  QCoreApplication::instance()->installEventFilter(this);
}

MainMenuKeys::~MainMenuKeys() {
  // The instance is null when the application object was destroyed first.
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->removeEventFilter(this);
  }
}

bool MainMenuKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) {
      equip(*widget);
    }
  }
  return false;
}

void MainMenuKeys::equip(QWidget& window) const {
  // Dialogs, tool windows and popups have another window type and get no keys; a window with the
  // main menu bar has these shortcuts already.
  if (window.windowType() != Qt::Window || window.property(equippedProperty).toBool() ||
      window.findChild<QMenuBar*>(QStringLiteral("mainMenuBar")) != nullptr) {
    return;
  }
  window.setProperty(equippedProperty, true);
  const std::set<QKeySequence> taken = keysInUse(window);
  for (const MainMenuItem& item : everyWindowItems()) {
    const QKeySequence key(QString::fromStdString(item.shortcut), QKeySequence::PortableText);
    if (taken.contains(key)) {
      continue;  // two actions on one key would make Qt fire neither
    }
    auto* action = new QAction(&window);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    if (const auto* command = std::get_if<AppMenuCommand>(&item.command)) {
      // Each action holds its own copy of perform_, so it does not depend on this object once the
      // window is equipped.
      connect(action, &QAction::triggered, action, [perform = perform_, command = *command] {
        if (perform) {
          perform(command);
        }
      });
    } else {
      const bool closes = std::get<WindowMenuCommand>(item.command) == WindowMenuCommand::closeWindow;
      connect(action, &QAction::triggered, action, [window = QPointer<QWidget>(&window), closes] {
        if (window) {
          // close() asks the window, which may refuse in its closeEvent.
          closes ? (void)window->close() : window->showMinimized();
        }
      });
    }
    window.addAction(action);
  }
}

}  // namespace quorrel
