#include "Quorrel/symbols/render/SymbolIcons.h"

#include <array>
#include <utility>

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "Quorrel/symbols/render/SourceSymbolDrawing.h"

namespace quorrel {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 29> kSymbolThemeNames{{
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"questionmark.circle", "help-about-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"xmark", "window-close-symbolic"},
    {"xmark.circle", "window-close-symbolic"},
    {"internaldrive", "drive-harddisk-symbolic"},
    {"externaldrive", "drive-removable-media-symbolic"},
    {"externaldrive.badge.questionmark", "drive-removable-media-symbolic"},
    {"server.rack", "network-server-symbolic"},
    {"network", "network-workgroup-symbolic"},
    {"folder", "folder-symbolic"},
    {"folder.badge.plus", "folder-new-symbolic"},
    {"doc", "text-x-generic-symbolic"},
    {"film", "video-x-generic-symbolic"},
    {"tv", "video-display-symbolic"},
    {"music.note", "audio-x-generic-symbolic"},
    {"photo", "image-x-generic-symbolic"},
    {"archivebox", "package-x-generic-symbolic"},
    {"gamecontroller", "input-gaming-symbolic"},
    {"book", "accessories-dictionary-symbolic"},
    {"tray.full", "mail-inbox-symbolic"},
    {"shippingbox", "package-x-generic-symbolic"},
    {"heart", "emblem-favorite-symbolic"},
    {"star", "starred-symbolic"},
    {"chevron.left", "go-previous-symbolic"},
    {"chevron.right", "go-next-symbolic"},
    {"exclamationmark.circle.fill", "dialog-warning-symbolic"},
    {"face.smiling", "face-smile-symbolic"},
    {"arrow.counterclockwise", "edit-undo-symbolic"},
}};

// Draws one symbol into `box` (a square), filled or stroked in `color`; false for a name we do
// not draw.
bool paintSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  painter.setRenderHint(QPainter::Antialiasing);
  const double side = box.width();
  const QPointF centre = box.center();
  QPen stroke(color, std::max(1.0, side / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (name == "checkmark.circle.fill") {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(box.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));
    stroke.setColor(Qt::white);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF{{box.left() + side * 0.28, centre.y() + side * 0.02},
                                   {box.left() + side * 0.44, box.top() + side * 0.68},
                                   {box.left() + side * 0.72, box.top() + side * 0.34}});
    return true;
  }
  if (name == "exclamationmark.triangle.fill") {
    QPainterPath triangle;
    triangle.moveTo(centre.x(), box.top() + side * 0.06);
    triangle.lineTo(box.right() - side * 0.03, box.bottom() - side * 0.08);
    triangle.lineTo(box.left() + side * 0.03, box.bottom() - side * 0.08);
    triangle.closeSubpath();
    painter.setPen(QPen(color, side / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(color);
    painter.drawPath(triangle);
    stroke.setColor(Qt::white);
    painter.setPen(stroke);
    painter.drawLine(QPointF(centre.x(), box.top() + side * 0.36), QPointF(centre.x(), box.top() + side * 0.62));
    painter.drawPoint(QPointF(centre.x(), box.top() + side * 0.77));
    return true;
  }
  if (name == "xmark" || name == "xmark.circle") {
    const double arm = name == "xmark" ? side * 0.3 : side * 0.17;
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    if (name == "xmark.circle") {
      painter.drawEllipse(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
    }
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(arm, -arm), centre + QPointF(-arm, arm));
    return true;
  }
  if (name == "questionmark.circle") {
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
    QPainterPath hook;
    const QRectF bow(centre.x() - side * 0.14, box.top() + side * 0.24, side * 0.28, side * 0.24);
    hook.arcMoveTo(bow, 160);
    hook.arcTo(bow, 160, -250);
    hook.lineTo(centre.x(), box.top() + side * 0.6);
    painter.drawPath(hook);
    painter.drawPoint(QPointF(centre.x(), box.top() + side * 0.74));
    return true;
  }
  return paintSourceSymbol(painter, name, box, color);
}

// An icon that draws the symbol at whatever size and pixel ratio it is asked for.
class PaintedSymbolEngine final : public QIconEngine {
 public:
  PaintedSymbolEngine(std::string_view name, QColor color) : name_(name), color_(std::move(color)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QColor color = color_;
    if (mode == QIcon::Disabled) {
      color.setAlphaF(color.alphaF() * 0.4F);
    }
    const double side = std::min(rect.width(), rect.height());
    const QRectF box(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
    painter->save();
    paintSymbol(*painter, name_, box, color);
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  // `size` is in device pixels already; the drawing is in points.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    QPixmap pixmap(size);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new PaintedSymbolEngine(name_, color_); }

 private:
  std::string name_;
  QColor color_;
};

bool drawsSymbol(std::string_view name) {
  return name == "checkmark.circle.fill" || name == "exclamationmark.triangle.fill" || name == "xmark" ||
         name == "xmark.circle" || name == "questionmark.circle" || drawsSourceSymbol(name);
}

}  // namespace

std::string_view SymbolIcons::themeName(std::string_view symbolName) {
  for (const auto& [symbol, theme] : kSymbolThemeNames) {
    if (symbol == symbolName) {
      return theme;
    }
  }
  return {};
}

QIcon SymbolIcons::icon(std::string_view symbolName) {
  const QIcon drawn = tinted(symbolName, QGuiApplication::palette().color(QPalette::WindowText));
  const std::string_view theme = themeName(symbolName);
  if (theme.empty()) {
    return drawn;
  }
  return QIcon::fromTheme(QString::fromUtf8(theme.data(), static_cast<qsizetype>(theme.size())), drawn);
}

QIcon SymbolIcons::tinted(std::string_view symbolName, const QColor& color) {
  return drawsSymbol(symbolName) ? QIcon(new PaintedSymbolEngine(symbolName, color)) : QIcon();
}

}  // namespace quorrel
