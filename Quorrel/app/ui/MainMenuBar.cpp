#include "Quorrel/app/ui/MainMenuBar.h"
#include "Quorrel/widgets/ui/MenuItemText.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <variant>
#include <vector>

namespace quorrel {
namespace {

QString menuBarText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The slot of the focused field that carries out an editing command ("copy()" on a text field).
const char* editingSlot(WindowMenuCommand command) {
  switch (command) {
    case WindowMenuCommand::undo: return "undo";
    case WindowMenuCommand::redo: return "redo";
    case WindowMenuCommand::cut: return "cut";
    case WindowMenuCommand::copy: return "copy";
    case WindowMenuCommand::paste: return "paste";
    case WindowMenuCommand::selectAll: return "selectAll";
    default: return nullptr;
  }
}

bool answersEditing(const QWidget* focus, const char* slot) {
  return focus != nullptr && focus->metaObject()->indexOfMethod(QByteArray(slot) + "()") >= 0;
}

void performWindowCommand(QWidget& window, WindowMenuCommand command, const MainMenuBarSources& sources) {
  if (const char* slot = editingSlot(command)) {
    if (QWidget* focus = window.focusWidget(); answersEditing(focus, slot)) {
      QMetaObject::invokeMethod(focus, slot);
    } else if (command == WindowMenuCommand::undo && sources.undo && sources.canUndo && sources.canUndo()) {
      sources.undo();
    }
    return;
  }
  switch (command) {
    case WindowMenuCommand::closeWindow: window.close(); return;
    case WindowMenuCommand::minimize: window.showMinimized(); return;
    case WindowMenuCommand::zoom: window.isMaximized() ? window.showNormal() : window.showMaximized(); return;
    case WindowMenuCommand::bringAllToFront:
      for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() && !other->isMinimized()) {
          other->raise();
        }
      }
      window.raise();
      window.activateWindow();
      return;
    default: return;
  }
}

// Keeps the editing items enabled exactly while the focused field answers them (or, for Undo,
// while the window has its own undo), so that a key the field handles itself (a list's own copy)
// is never taken by a disabled-looking command. The state is brought up to date as focus moves,
// as a menu opens and before each shortcut is matched, since the window's own undo can appear
// without either.
class EditingActions final : public QObject {
 public:
  EditingActions(QWidget& window, QObject* parent) : QObject(parent), window_(&window) {
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh(); });
    qApp->installEventFilter(this);
  }
  void add(QAction* action, const char* slot, std::function<bool()> windowCanDo) {
    actions_.push_back({action, slot, std::move(windowCanDo)});
    refresh();
  }
  void refresh() {
    QWidget* focus = window_ ? window_->focusWidget() : nullptr;
    for (const Editing& editing : actions_) {
      editing.action->setEnabled(answersEditing(focus, editing.slot) || (editing.windowCanDo && editing.windowCanDo()));
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      refresh();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  struct Editing {
    QAction* action;
    const char* slot;
    std::function<bool()> windowCanDo;
  };
  QPointer<QWidget> window_;
  std::vector<Editing> actions_;
};

class MenuBuilder {
 public:
  MenuBuilder(QWidget& window, QMenuBar& bar, const MainMenuBarSources& sources)
      : window_(window), bar_(bar), sources_(sources), editing_(new EditingActions(window, &bar)) {}

  void addSection(const MainMenuSection& section) {
    QMenu* menu = bar_.addMenu(menuItemText(section.title));
    // "Check for Updates…" tells the update status and "Send Feedback…" what it does.
    menu->setToolTipsVisible(true);
    if (sources_.refreshViewerActions) {
      QObject::connect(menu, &QMenu::aboutToShow, menu, sources_.refreshViewerActions);
    }
    QObject::connect(menu, &QMenu::aboutToShow, editing_, [editing = editing_] { editing->refresh(); });
    for (const MainMenuItem& item : section.items) {
      addItem(*menu, item);
    }
  }

 private:
  void addItem(QMenu& menu, const MainMenuItem& item) {
    if (item.kind == MainMenuItem::Kind::separator) {
      menu.addSeparator();
      return;
    }
    if (const auto* viewer = std::get_if<ViewerCommand>(&item.command)) {
      menu.addAction(viewerAction(*viewer, item));
      return;
    }
    auto* action = new QAction(menuItemText(item.title), &menu);
    action->setShortcut(QKeySequence(menuBarText(item.shortcut), QKeySequence::PortableText));
    action->setToolTip(menuBarText(item.toolTip));
    action->setEnabled(item.enabled);
    if (const auto* command = std::get_if<AppMenuCommand>(&item.command)) {
      QObject::connect(action, &QAction::triggered, action, [perform = sources_.perform, command = *command] {
        if (perform) {
          perform(command);
        }
      });
    } else if (const auto* windowCommand = std::get_if<WindowMenuCommand>(&item.command)) {
      QObject::connect(action, &QAction::triggered, action,
                       [window = QPointer<QWidget>(&window_), command = *windowCommand, sources = sources_] {
                         if (window) {
                           performWindowCommand(*window, command, sources);
                         }
                       });
      if (const char* slot = editingSlot(*windowCommand)) {
        editing_->add(action, slot, *windowCommand == WindowMenuCommand::undo ? sources_.canUndo : nullptr);
      }
    }
    menu.addAction(action);
  }

  // The window's own action, shared with its other controls; in a window without one, a
  // disabled stand-in keeps the menu the same everywhere.
  QAction* viewerAction(ViewerCommand command, const MainMenuItem& item) {
    if (sources_.viewerAction) {
      if (QAction* own = sources_.viewerAction(command)) {
        return own;
      }
    }
    auto* standIn = new QAction(menuItemText(item.title), &bar_);
    standIn->setShortcut(QKeySequence(menuBarText(item.shortcut), QKeySequence::PortableText));
    standIn->setEnabled(false);
    standIn->setVisible(!item.hidden);
    return standIn;
  }

  QWidget& window_;
  QMenuBar& bar_;
  const MainMenuBarSources& sources_;
  EditingActions* editing_;
};

}  // namespace

QMenuBar* makeMainMenuBar(QWidget& window, const MainMenuBarSources& sources) {
  auto* bar = new QMenuBar(&window);
  bar->setObjectName(QStringLiteral("mainMenuBar"));
  // Each window carries its menu inside it, also where the desktop offers a global menu.
  bar->setNativeMenuBar(false);
  MenuBuilder builder(window, *bar, sources);
  for (const MainMenuSection& section : mainMenuModel(sources.inputs)) {
    builder.addSection(section);
  }
  return bar;
}

}  // namespace quorrel
