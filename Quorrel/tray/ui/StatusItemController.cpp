#include "Quorrel/tray/ui/StatusItemController.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <functional>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/MenuItemText.h"

namespace quorrel {
namespace {

QString qtText(const std::string& text) { return QString::fromStdString(text); }

// A tray host draws the icon on a panel whose colour the app cannot learn, and nothing tints it
// as the panel's theme would: the symbol in the text colour, ringed by the window colour, reads
// on a light panel and on a dark one.
QIcon ringedSymbol(std::string_view symbol) {
  const QPalette palette = QGuiApplication::palette();
  const QIcon glyph = SymbolIcons::tinted(symbol, palette.color(QPalette::WindowText));
  const QIcon ring = SymbolIcons::tinted(symbol, palette.color(QPalette::Window));
  if (glyph.isNull()) {
    return {};
  }
  QIcon icon;
  for (const int side : {16, 22, 24, 32, 48, 64}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int width = std::max(1, side / 16);
    const QRect box(width, width, side - 2 * width, side - 2 * width);
    const QPixmap ringPixmap = ring.pixmap(box.size());
    for (const int dx : {-width, 0, width}) {
      for (const int dy : {-width, 0, width}) {
        painter.drawPixmap(box.translated(dx, dy), ringPixmap);
      }
    }
    painter.drawPixmap(box, glyph.pixmap(box.size()));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

void applyState(QAction& action, const MenuItem& item) {
  action.setCheckable(item.state != MenuItemState::off || item.action == StatusMenuAction::toggleSafeMode ||
                      item.action == StatusMenuAction::setRefreshRate ||
                      item.action == StatusMenuAction::toggleAdaptiveCadence);
  action.setChecked(item.state == MenuItemState::on);
  if (item.state == MenuItemState::mixed) {
    // Qt menus have no mixed mark: a dash says "kept, not live".
    action.setIcon(SymbolIcons::icon("minus"));
  }
}

// Calls `visit` for each action of `menu` and its submenus beside the model item it shows.
void forEachShown(QMenu& menu, const std::vector<MenuItem>& items, const std::function<void(QAction&, const MenuItem&)>& visit) {
  const auto actions = menu.actions();
  for (qsizetype index = 0; index < actions.size() && index < static_cast<qsizetype>(items.size()); ++index) {
    const MenuItem& item = items[static_cast<std::size_t>(index)];
    visit(*actions[index], item);
    if (QMenu* submenu = actions[index]->menu()) {
      forEachShown(*submenu, item.children, visit);
    }
  }
}

}  // namespace

StatusItemController::StatusItemController(StatusItemEvents events) : events_(std::move(events)) {
  menu_.setObjectName(QStringLiteral("statusMenu"));
  trayIcon_.setObjectName(QStringLiteral("quorrel.status-item"));
  menu_.setTitle(QStringLiteral("Quorrel"));
  QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, [this] {
    if (events_.willOpen) events_.willOpen();
  });
  QObject::connect(&menu_, &QMenu::aboutToHide, &menu_, [this] {
    if (events_.didClose) events_.didClose();
  });
  trayIcon_.setToolTip(QStringLiteral("Quorrel"));
  trayIcon_.setContextMenu(&menu_);
  // Trays that send a plain click rather than opening the context menu get the menu too.
  QObject::connect(&trayIcon_, &QSystemTrayIcon::activated, &menu_, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger && !menu_.isVisible()) {
      menu_.popup(QCursor::pos());
    }
  });
}

void StatusItemController::setToolTip(const std::string& text) {
  trayIcon_.setToolTip(qtText(text));
  menu_.setAccessibleName(qtText(text));
  // Only the words follow the scans; an item that lost its picture gets it back.
  if (trayIcon_.icon().isNull()) {
    trayIcon_.setIcon(icon_);
  }
}

void StatusItemController::replaceMenuItems(const MenuModel& menu) {
  // Old submenus are the menu's children: clearing deletes them with their actions.
  menu_.clear();
  for (QMenu* orphan : menu_.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
    delete orphan;
  }
  addItems(menu_, menu.items);
}

void StatusItemController::addItems(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::separator) {
      menu.addSeparator();
      continue;
    }
    QAction* action = nullptr;
    if (item.kind == MenuItem::Kind::submenu) {
      auto* submenu = new QMenu(menuItemText(item.submenuTitle), &menu_);
      addItems(*submenu, item.children);
      action = menu.addMenu(submenu);
    } else {
      action = menu.addAction(menuItemText(item.title));
      // The action itself reports the choice, once, at whatever depth its menu hangs.
      QObject::connect(action, &QAction::triggered, &menu_, [this, chosen = &item] {
        if (events_.chosen) {
          events_.chosen(chosen->action, chosen->representedObject);
        }
      });
    }
    action->setToolTip(qtText(item.toolTip));
    action->setEnabled(item.enabled);
    action->setVisible(!item.hidden);
    if (!item.shortcut.empty()) {
      action->setShortcut(QKeySequence(qtText(item.shortcut)));
    }
    if (item.symbolName) {
      action->setIcon(SymbolIcons::icon(*item.symbolName));
    }
    applyState(*action, item);
  }
  menu.setToolTipsVisible(true);
}

void StatusItemController::applyItemStates(const MenuModel& menu) {
  forEachShown(menu_, menu.items, [](QAction& action, const MenuItem& item) { applyState(action, item); });
}

void StatusItemController::setVisible(bool visible) { trayIcon_.setVisible(visible); }

std::optional<ScreenSpan> StatusItemController::frame() const {
  const QRect geometry = trayIcon_.geometry();
  if (!trayIcon_.isVisible() || geometry.isEmpty()) {
    return std::nullopt;
  }
  return ScreenSpan{static_cast<double>(geometry.left()), static_cast<double>(geometry.left() + geometry.width())};
}

void StatusItemController::setIcon(const QIcon& icon) {
  icon_ = icon;
  trayIcon_.setIcon(icon);
}

QIcon StatusItemController::statusItemIcon(const std::string& resourceDirectory, const QIcon& fallback) {
  const QString file = qtText(resourceDirectory) + QStringLiteral("/MenuBarIcon.png");
  if (!resourceDirectory.empty() && QFileInfo::exists(file)) {
    if (const QIcon icon(file); !icon.availableSizes().isEmpty()) {
      return icon;
    }
  }
  if (const QIcon tree = ringedSymbol("tree"); !tree.isNull()) {
    return tree;
  }
  return fallback;
}

}  // namespace quorrel
