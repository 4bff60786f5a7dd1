#include "Quorrel/app/ui/TrayStatusMenu.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include <utility>

namespace quorrel {
namespace {

// Where the built-in artwork could not be drawn and no icon theme carries ours: a plain drawn
// mark, so the tray always has something to show.
QIcon drawnAppIcon() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1b, 0x23, 0x3a));
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  painter.setBrush(QColor(0x6f, 0x9b, 0xe8));
  painter.drawRect(QRectF(14, 14, 22, 36));
  painter.setBrush(QColor(0xe8, 0xb4, 0x5f));
  painter.drawRect(QRectF(38, 14, 12, 20));
  painter.setBrush(QColor(0x7f, 0xc8, 0x9b));
  painter.drawRect(QRectF(38, 36, 12, 14));
  return QIcon(pixmap);
}

}  // namespace

TrayStatusMenu::TrayStatusMenu(StatusMenuActions actions)
    : controller_({std::move(actions.scanLocation), std::move(actions.quit), std::move(actions.menuInteractionEnded)}) {
  controller_.setIcon(appIcon());
}

QIcon appIcon() {
  const QIcon applicationIcon = QApplication::windowIcon();
  return applicationIcon.isNull() ? QIcon::fromTheme(QStringLiteral("ca.norrick.Quorrel"), drawnAppIcon())
                                  : applicationIcon;
}

}  // namespace quorrel
