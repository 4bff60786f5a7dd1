/*
 * Turns symbol names into icons, preferring the desktop's icon theme and falling back on drawings
 * made here. SymbolIcons::icon finds a theme name in a table and hands QIcon::fromTheme a drawn
 * icon as the fallback; SymbolIcons::tinted leaves the theme out. A drawn icon holds a
 * PaintedSymbolEngine, which runs paintSymbol again for the size asked for. paintSymbol tries the
 * circled and picture groups, then single names, then the painters of other symbol families.
 * drawsSymbol tells beforehand whether a name has a drawing, so its lists and paintSymbol's
 * branches have to change together.
 */
#include "Quorrel/symbols/render/SymbolIcons.h"

#include "Quorrel/symbols/render/AnalysisSymbolDrawings.h"
#include "Quorrel/symbols/render/ChangeLogSymbolDrawings.h"
#include "Quorrel/symbols/render/FeatureGuideSymbolDrawings.h"
#include "Quorrel/symbols/render/ViewerSymbolDrawings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "Quorrel/symbols/render/SearchSymbolDrawings.h"
#include "Quorrel/symbols/render/SourceSymbolDrawing.h"
#include "Quorrel/symbols/render/SettingsSymbolDrawings.h"
#include "Quorrel/symbols/render/SymbolLayer.h"
#include "Quorrel/symbols/render/StatusSymbolDrawings.h"

namespace quorrel {
namespace {

// Pairs a symbol name with the icon theme name that stands in for it. Several symbols may share a
// theme icon, as "xmark" and "xmark.circle" do, so the table can't be read backwards. The size is
// written out: an entry more without raising it fails to compile, and one fewer leaves an empty
// pair at the end. Names ending in "-symbolic" ask the theme for its single-colour variant, while
// "dialog-warning" and its like ask for the full-colour one.
constexpr std::array<std::pair<std::string_view, std::string_view>, 98> kSymbolThemeNames{{
    {"lock.open", "changes-allow-symbolic"},
    {"pause.circle.fill", "media-playback-pause-symbolic"},
    {"questionmark.diamond", "dialog-question-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"checkmark.circle", "emblem-ok-symbolic"},
    {"doc.on.doc", "edit-copy-symbolic"},
    {"doc.on.doc.fill", "edit-copy-symbolic"},
    {"link", "insert-link-symbolic"},
    {"plus.circle", "list-add-symbolic"},
    {"xmark.circle.fill", "window-close-symbolic"},
    {"questionmark.circle", "help-about-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"xmark", "window-close-symbolic"},
    {"xmark.circle", "window-close-symbolic"},
    {"scope", "zoom-fit-best-symbolic"},
    {"arrow.clockwise", "view-refresh-symbolic"},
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
    {"minus", "list-remove-symbolic"},
    {"stop.circle", "process-stop-symbolic"},
    {"chart.xyaxis.line", "utilities-system-monitor-symbolic"},
    {"arrow.counterclockwise", "edit-undo-symbolic"},
    {"waveform.path.ecg.rectangle", "utilities-system-monitor-symbolic"},
    {"clock.badge.questionmark", "alarm-symbolic"},
    {"info.circle", "dialog-information-symbolic"},
    {"info.circle.fill", "dialog-information"},
    {"checkmark.seal.fill", "emblem-ok-symbolic"},
    {"xmark.octagon.fill", "dialog-error"},
    {"questionmark.diamond.fill", "dialog-question"},
    {"arrow.triangle.turn.up.right.diamond", "emblem-symbolic-link"},
    {"location", "find-location-symbolic"},
    {"calendar", "x-office-calendar-symbolic"},
    {"doc.text.magnifyingglass", "system-search-symbolic"},
    {"waveform.path.ecg", "media-playlist-repeat-symbolic"},
    {"arrow.left.arrow.right", "object-flip-horizontal-symbolic"},
    {"finder", "system-file-manager-symbolic"},
    {"arrow.up.forward.app", "document-open-symbolic"},
    {"trash", "user-trash-symbolic"},
    {"trash.slash", "edit-delete-symbolic"},
    {"lock", "changes-prevent-symbolic"},
    {"lock.shield", "security-high-symbolic"},
    {"checkmark.shield", "security-high-symbolic"},
    {"wrench.and.screwdriver", "preferences-system-symbolic"},
    {"circle.lefthalf.filled", "checkbox-mixed-symbolic"},
    {"arrow.triangle.2.circlepath", "view-refresh-symbolic"},
    {"questionmark.folder", "folder-symbolic"},
    {"clock", "document-open-recent-symbolic"},
    {"magnifyingglass", "system-search-symbolic"},
    {"chart.dots.scatter", "x-office-spreadsheet-symbolic"},
    {"exclamationmark.triangle", "dialog-warning-symbolic"},
    {"arrow.up", "go-up-symbolic"},
    {"arrow.down", "go-down-symbolic"},
    {"arrow.up.arrow.down", "view-sort-ascending-symbolic"},
    {"doc.fill", "text-x-generic-symbolic"},
    {"folder.fill", "folder-symbolic"},
    {"plus", "list-add-symbolic"},
    {"shield", "security-medium-symbolic"},
    {"line.3.horizontal.decrease.circle", "edit-find-symbolic"},
    {"line.3.horizontal.decrease.circle.fill", "edit-find-symbolic"},
    {"ellipsis.circle", "view-more-symbolic"},
    {"bookmark.fill", "user-bookmarks-symbolic"},
    {"bookmark.badge.plus", "bookmark-new-symbolic"},
    {"clock.arrow.circlepath", "document-open-recent-symbolic"},
    {"exclamationmark.magnifyingglass", "system-search-symbolic"},
    {"pencil", "document-edit-symbolic"},
    {"calendar.badge.clock", "x-office-calendar-symbolic"},
    {"square.stack.3d.up.fill", "view-sort-descending-symbolic"},
    {"hourglass", "alarm-symbolic"},
    {"arrow.down.circle", "go-down-symbolic"},
    {"arrow.down.circle.fill", "go-down-symbolic"},
    {"folder.fill.badge.plus", "folder-new-symbolic"},
    {"externaldrive.fill", "drive-removable-media-symbolic"},
    {"arrow.up.folder.fill", "folder-symbolic"},
    {"calendar.badge.exclamationmark", "x-office-calendar-symbolic"},
    {"archivebox.fill", "package-x-generic-symbolic"},
    {"film.fill", "video-x-generic-symbolic"},
    {"shippingbox.fill", "package-x-generic-symbolic"},
}};

// The symbols drawn as a circle (filled for ".fill", else outlined) around a glyph, and the
// symbols of the completeness and coverage views drawn as small pictures.
constexpr std::array<std::string_view, 11> kCircledSymbols{
    "checkmark.seal",          "checkmark.seal.fill",      "exclamationmark.circle", "exclamationmark.circle.fill",
    "questionmark.circle.fill", "info.circle.fill",         "eye.circle",             "arrow.right.circle.fill",
    "function",                "ruler.fill",               "checkmark.circle"};
// Names here go to paintPictureSymbol, which tells two of them apart by name and draws the list
// for whatever remains; a new entry needs a branch of its own there.
constexpr std::array<std::string_view, 3> kPictureSymbols{"externaldrive.connected.to.line.below",
                                                          "list.bullet.rectangle", "macwindow"};

bool isCircledSymbol(std::string_view name) {
  return std::ranges::find(kCircledSymbols, name) != kCircledSymbols.end();
}

// Declared ahead because paintCircledGlyph calls it for both the filled and the outlined form.
// `box` is the whole symbol's square, not the space inside the ring.
void paintCircledInnerGlyph(QPainter& painter, std::string_view name, const QRectF& box, const QPen& stroke);

// Expects a name from kCircledSymbols. "function" and "ruler.fill" are drawn without a circle and
// return early; the rest get a disc with the glyph erased from it, or a ring with the glyph
// stroked inside it.
void paintCircledGlyph(QPainter& painter, std::string_view name, const QRectF& box, QPen stroke, const QColor& color) {
  const double side = box.width();
  const QPointF centre = box.center();
  const bool filled = name.ends_with(".fill") && name != "ruler.fill";
  if (name == "function" || name == "ruler.fill") {
    painter.setPen(stroke);
    if (name == "ruler.fill") {
      painter.save();
      // Moving the origin to the centre makes the rotation turn the bar about the middle of the
      // box, which is why the rectangle is given around (0, 0). Minus 45 degrees turns it
      // counter-clockwise, so its right end points up. The save and restore around this keep the
      // turn from reaching later drawing.
      painter.translate(centre);
      painter.rotate(-45);
      painter.setBrush(color);
      painter.drawRect(QRectF(-side * 0.42, -side * 0.14, side * 0.84, side * 0.28));
      painter.restore();
      return;
    }
    QFont font = painter.font();
    // A pixel size ties the letter to the box rather than to the screen's resolution. The fraction
    // is cut off: a side of 16 gives 12.8, so 12.
    font.setPixelSize(static_cast<int>(side * 0.8));
    font.setItalic(true);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("f"));
    return;
  }
  if (filled) {
    // The glyph is cut out of the disc, so it reads on any background whatever the disc's colour.
    paintSymbolLayer(painter, box, [&](QPainter& layer, const QRectF& local) {
      layer.setPen(Qt::NoPen);
      layer.setBrush(color);
      layer.drawEllipse(local.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
      // From here on drawing erases. paintCircledInnerGlyph sets its own pen and brush but leaves
      // the composition mode alone, so the same code that strokes a glyph in colour cuts it out
      // here, and the stroke's colour no longer matters.
      layer.setCompositionMode(QPainter::CompositionMode_Clear);
      paintCircledInnerGlyph(layer, name, local, stroke);
    });
    return;
  }
  painter.setPen(stroke);
  painter.setBrush(Qt::NoBrush);
  // The pen straddles the ellipse's edge, so the inset keeps it inside the box: at a stroke of
  // side / 9, half of it is about 0.056 of the side, less than the 0.08 left free.
  painter.drawEllipse(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
  paintCircledInnerGlyph(painter, name, box, stroke);
}

// The glyph inside a circled symbol, in `stroke`.
void paintCircledInnerGlyph(QPainter& painter, std::string_view name, const QRectF& box, const QPen& stroke) {
  const double side = box.width();
  const QPointF centre = box.center();
  painter.setPen(stroke);
  painter.setBrush(Qt::NoBrush);
  // Matching by prefix lets the outlined and ".fill" names, and the seal and circle names, share
  // one glyph. A name that fits no prefix leaves the circle empty.
  if (name.starts_with("checkmark")) {
    painter.drawPolyline(QPolygonF{{box.left() + side * 0.3, centre.y() + side * 0.02},
                                   {box.left() + side * 0.45, box.top() + side * 0.66},
                                   {box.left() + side * 0.7, box.top() + side * 0.36}});
  } else if (name.starts_with("exclamationmark")) {
    painter.drawLine(QPointF(centre.x(), box.top() + side * 0.28), QPointF(centre.x(), box.top() + side * 0.56));
    painter.drawPoint(QPointF(centre.x(), box.top() + side * 0.72));
  } else if (name.starts_with("info")) {
    painter.drawPoint(QPointF(centre.x(), box.top() + side * 0.3));
    painter.drawLine(QPointF(centre.x(), box.top() + side * 0.45), QPointF(centre.x(), box.top() + side * 0.72));
  } else if (name.starts_with("questionmark")) {
    QPainterPath hook;
    const QRectF bow(centre.x() - side * 0.14, box.top() + side * 0.24, side * 0.28, side * 0.24);
    // Angles run counter-clockwise from three o'clock, in degrees. The hook starts at 160, on the
    // left just above the middle, and sweeps 250 clockwise over the top to 160 - 250 = -90, the
    // lowest point of the bow. That point lies on the centre line, so the line that follows drops
    // straight down as the stem.
    hook.arcMoveTo(bow, 160);
    hook.arcTo(bow, 160, -250);
    hook.lineTo(centre.x(), box.top() + side * 0.6);
    painter.drawPath(hook);
    painter.drawPoint(QPointF(centre.x(), box.top() + side * 0.74));
  } else if (name.starts_with("eye")) {
    painter.drawEllipse(QRectF(centre.x() - side * 0.26, centre.y() - side * 0.13, side * 0.52, side * 0.26));
    painter.drawPoint(centre);
  } else if (name.starts_with("arrow.right")) {
    painter.drawLine(QPointF(box.left() + side * 0.3, centre.y()), QPointF(box.left() + side * 0.7, centre.y()));
    painter.drawPolyline(QPolygonF{{box.left() + side * 0.52, box.top() + side * 0.32},
                                   {box.left() + side * 0.7, centre.y()},
                                   {box.left() + side * 0.52, box.top() + side * 0.68}});
  }
}

// Handles the names in kPictureSymbols. The drive has its own shapes and returns first; the window
// and the list share the rounded frame, and the list is what any name other than the first two
// ends up as.
void paintPictureSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QPen& stroke) {
  const double side = box.width();
  painter.setPen(stroke);
  painter.setBrush(Qt::NoBrush);
  if (name == "externaldrive.connected.to.line.below") {
    painter.drawRoundedRect(QRectF(box.left() + side * 0.12, box.top() + side * 0.14, side * 0.76, side * 0.4),
                            side * 0.08, side * 0.08);
    // The link starts at 0.54, the drive's lower edge (0.14 + 0.4), and stops at 0.8, short of the
    // line at 0.86.
    painter.drawLine(QPointF(box.center().x(), box.top() + side * 0.54), QPointF(box.center().x(), box.top() + side * 0.8));
    painter.drawLine(QPointF(box.left() + side * 0.1, box.top() + side * 0.86),
                     QPointF(box.right() - side * 0.1, box.top() + side * 0.86));
    return;
  }
  painter.drawRoundedRect(box.adjusted(side * 0.08, side * 0.14, -side * 0.08, -side * 0.14), side * 0.1, side * 0.1);
  if (name == "macwindow") {
    painter.drawLine(QPointF(box.left() + side * 0.08, box.top() + side * 0.34),
                     QPointF(box.right() - side * 0.08, box.top() + side * 0.34));
    return;
  }
  // One pass per list row: a dot at 0.26 for the bullet and a line from 0.4 to 0.78 for its text.
  for (double row : {0.36, 0.5, 0.64}) {
    painter.drawPoint(QPointF(box.left() + side * 0.26, box.top() + side * row));
    painter.drawLine(QPointF(box.left() + side * 0.4, box.top() + side * row),
                     QPointF(box.right() - side * 0.22, box.top() + side * row));
  }
}

// Draws one symbol into `box` (a square), filled or stroked in `color`; false for a name we do
// not draw.
bool paintSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  // Set once here, so the family painters called at the end also draw on an antialiased painter.
  painter.setRenderHint(QPainter::Antialiasing);
  const double side = box.width();
  const QPointF centre = box.center();
  // The width follows the size but never drops below 1: a side of 18 gives 2, a side of 8 would
  // give 0.89 and gets 1. The round cap also turns the single points below into round dots. The
  // pen isn't const because some branches recolour it.
  QPen stroke(color, std::max(1.0, side / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  // The two groups are tested before the single names, so a name in either list is drawn by its
  // group whatever branches follow.
  if (isCircledSymbol(name)) {
    paintCircledGlyph(painter, name, box, stroke, color);
    return true;
  }
  if (std::ranges::find(kPictureSymbols, name) != kPictureSymbols.end()) {
    paintPictureSymbol(painter, name, box, stroke);
    return true;
  }
  if (name == "checkmark.circle.fill") {
    paintSymbolLayer(painter, box, [&](QPainter& layer, const QRectF& local) {
      layer.setPen(Qt::NoPen);
      layer.setBrush(color);
      layer.drawEllipse(local.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));
      layer.setCompositionMode(QPainter::CompositionMode_Clear);
      layer.setPen(stroke);
      // These points are measured from (0, 0) without adding the box's corner, so they rely on
      // `local` starting at the layer's origin.
      layer.drawPolyline(QPolygonF{{side * 0.28, side * 0.52}, {side * 0.44, side * 0.68}, {side * 0.72, side * 0.34}});
    });
    return true;
  }
  if (name == "exclamationmark.triangle.fill") {
    QPainterPath triangle;
    triangle.moveTo(centre.x(), box.top() + side * 0.06);
    triangle.lineTo(box.right() - side * 0.03, box.bottom() - side * 0.08);
    triangle.lineTo(box.left() + side * 0.03, box.bottom() - side * 0.08);
    triangle.closeSubpath();
    // Outlining the triangle in its own colour with a round join softens the corners, which a bare
    // fill would leave sharp.
    painter.setPen(QPen(color, side / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(color);
    painter.drawPath(triangle);
    // The mark is painted in white over the triangle rather than cut out of it, so the order
    // matters: the triangle's path has to be filled first.
    stroke.setColor(Qt::white);
    painter.setPen(stroke);
    painter.drawLine(QPointF(centre.x(), box.top() + side * 0.36), QPointF(centre.x(), box.top() + side * 0.62));
    painter.drawPoint(QPointF(centre.x(), box.top() + side * 0.77));
    return true;
  }
  if (name == "xmark" || name == "xmark.circle") {
    // Half the width of the cross. Alone it reaches from 0.2 to 0.8 of the side; within the ring
    // it keeps to 0.33 to 0.67, where its tips lie about 0.24 from the centre, well inside the
    // radius of 0.42.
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
  if (name == "scope") {
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, side * 0.3, side * 0.3);
    for (const QPointF direction : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
      // Ticks run from 0.18 to 0.44 of the side, so they cross the ring at 0.3 and leave the
      // middle open.
      painter.drawLine(centre + direction * side * 0.18, centre + direction * side * 0.44);
    }
    return true;
  }
  if (name == "arrow.clockwise") {
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = box.adjusted(side * 0.18, side * 0.18, -side * 0.18, -side * 0.18);
    // drawArc counts in sixteenths of a degree, unlike QPainterPath. The arc starts at 60 degrees
    // and runs 300 counter-clockwise, leaving a gap between three o'clock and 60 degrees at the
    // upper right.
    painter.drawArc(ring, 60 * 16, 300 * 16);
    // Sits by the arc's starting end: the ring's radius is 0.32 of the side, and 0.32 times the
    // cosine of 60 degrees is the 0.16 used here. Changing the ring's inset or the start angle
    // means moving this point too.
    const QPointF tip(centre.x() + side * 0.16, box.top() + side * 0.2);
    painter.drawPolyline(QPolygonF{tip + QPointF(-side * 0.16, -side * 0.1), tip, tip + QPointF(-side * 0.1, side * 0.14)});
    return true;
  }
  if (name == "info.circle" || name == "info.circle.fill") {
    const bool filled = name == "info.circle.fill";
    painter.setPen(filled ? Qt::NoPen : stroke);
    painter.setBrush(filled ? QBrush(color) : Qt::NoBrush);
    painter.drawEllipse(box.adjusted(side * 0.08, side * 0.08, -side * 0.08, -side * 0.08));
    stroke.setColor(filled ? QColor(Qt::white) : color);
    painter.setPen(stroke);
    painter.drawLine(QPointF(centre.x(), box.top() + side * 0.44), QPointF(centre.x(), box.top() + side * 0.72));
    painter.drawPoint(QPointF(centre.x(), box.top() + side * 0.3));
    return true;
  }
  if (name == "xmark.octagon.fill" || name == "questionmark.diamond.fill") {
    QPolygonF outline;
    const int corners = name == "xmark.octagon.fill" ? 8 : 4;
    // An eighth of pi, half the step between corners, turns the octagon so that it rests on a flat
    // edge. The diamond needs no turn: its corners fall at 0, 90, 180 and 270 degrees, on the
    // axes.
    const double turn = name == "xmark.octagon.fill" ? std::numbers::pi / 8 : 0;
    for (int corner = 0; corner < corners; ++corner) {
      const double angle = turn + 2 * std::numbers::pi * corner / corners;
      outline << centre + QPointF(std::cos(angle), std::sin(angle)) * side * 0.46;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(outline);
    stroke.setColor(Qt::white);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    // The corner count tells the two shapes apart from here on: the octagon gets a cross, the
    // diamond a dot below a short line.
    if (corners == 8) {
      const double arm = side * 0.15;
      painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
      painter.drawLine(centre + QPointF(arm, -arm), centre + QPointF(-arm, arm));
    } else {
      painter.drawPoint(QPointF(centre.x(), box.top() + side * 0.7));
      painter.drawLine(QPointF(centre.x(), box.top() + side * 0.32), QPointF(centre.x(), box.top() + side * 0.55));
    }
    return true;
  }
  if (name == "waveform.path.ecg.rectangle") {
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(side * 0.06, side * 0.16, -side * 0.06, -side * 0.16), side * 0.1, side * 0.1);
    const double middle = centre.y();
    painter.drawPolyline(QPolygonF{{box.left() + side * 0.16, middle},
                                   {box.left() + side * 0.36, middle},
                                   {box.left() + side * 0.44, middle - side * 0.2},
                                   {box.left() + side * 0.54, middle + side * 0.2},
                                   {box.left() + side * 0.62, middle},
                                   {box.right() - side * 0.16, middle}});
    return true;
  }
  if (name == "clock.badge.questionmark") {
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    // The face takes 0.62 of the side at the upper left, which leaves the lower right corner for
    // the question mark. Its hands run from near twelve to the centre and on to the right, showing
    // three o'clock.
    const QRectF face(box.left() + side * 0.06, box.top() + side * 0.14, side * 0.62, side * 0.62);
    painter.drawEllipse(face);
    painter.drawPolyline(QPolygonF{{face.center().x(), face.top() + side * 0.14},
                                   face.center(),
                                   {face.center().x() + side * 0.13, face.center().y()}});
    QPainterPath hook;
    const QRectF bow(box.right() - side * 0.28, box.top() + side * 0.52, side * 0.18, side * 0.16);
    hook.arcMoveTo(bow, 160);
    hook.arcTo(bow, 160, -250);
    // The stem and dot are placed from the bow rather than from the box, so moving or resizing the
    // bow carries the whole question mark along.
    hook.lineTo(bow.center().x(), bow.bottom() + side * 0.08);
    painter.drawPath(hook);
    painter.drawPoint(QPointF(bow.center().x(), bow.bottom() + side * 0.2));
    return true;
  }
  if (name == "doc.text.magnifyingglass") {
    // A page of text with a magnifying glass over its lower right corner.
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(box.left() + side * 0.14, box.top() + side * 0.06, side * 0.56, side * 0.76),
                            side * 0.06, side * 0.06);
    for (double row : {0.24, 0.38, 0.52}) {
      painter.drawLine(QPointF(box.left() + side * 0.26, box.top() + side * row),
                       QPointF(box.left() + side * 0.56, box.top() + side * row));
    }
    const QRectF lens(box.left() + side * 0.5, box.top() + side * 0.52, side * 0.3, side * 0.3);
    painter.drawEllipse(lens);
    // The lens has a radius of 0.15 of the side. A step of 0.11 along both axes is about 0.156
    // away from its centre, so the handle begins at the rim and doesn't show through the glass.
    painter.drawLine(lens.center() + QPointF(side * 0.11, side * 0.11),
                     QPointF(box.right() - side * 0.04, box.bottom() - side * 0.04));
    return true;
  }
  if (name == "lock.trianglebadge.exclamationmark") {
    // A padlock with a warning triangle over its lower right corner.
    paintSymbol(painter, "lock", QRectF(box.topLeft(), box.size() * 0.8), color);
    // Painted after the padlock so that the triangle covers it. Both calls work out their stroke
    // from the smaller box they get: at a side of 16 the padlock's is about 1.42 and the
    // triangle's would be 0.96, so it is raised to 1.
    paintSymbol(painter, "exclamationmark.triangle.fill",
                QRectF(box.left() + side * 0.46, box.top() + side * 0.46, side * 0.54, side * 0.54), color);
    return true;
  }
  if (name == "lock") {
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    const QRectF shackle(centre.x() - side * 0.2, box.top() + side * 0.1, side * 0.4, side * 0.5);
    QPainterPath bow;
    bow.moveTo(shackle.left(), shackle.center().y() + side * 0.05);
    // Sweeps clockwise from the left side over the top to the right. Starting the path a little
    // below the arc's end makes arcTo join the two with a straight left leg; the line after it
    // adds the right one. Both legs stop at 0.4 of the side, just above the body at 0.44, and the
    // pen's round caps close the gap.
    bow.arcTo(shackle, 180, -180);
    bow.lineTo(shackle.right(), shackle.center().y() + side * 0.05);
    painter.drawPath(bow);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(box.left() + side * 0.18, box.top() + side * 0.44, side * 0.64, side * 0.46),
                            side * 0.08, side * 0.08);
    return true;
  }
  // The first family that knows the name draws it and ends the chain, so a name known to two of
  // them gets the drawing of the earlier one. The result is false only when none of them takes it.
  return paintViewerSymbol(painter, name, box, color) || paintSourceSymbol(painter, name, box, color) ||
         paintChangeLogSymbol(painter, name, box, color) || paintStatusSymbol(painter, name, box, color) ||
         paintSettingsSymbol(painter, name, box, color) || paintFeatureGuideSymbol(painter, name, box, color) ||
         paintSearchSymbol(painter, name, box, color) || paintAnalysisSymbol(painter, name, box, color);
}

// An icon that draws the symbol at whatever size and pixel ratio it is asked for.
class PaintedSymbolEngine final : public QIconEngine {
 public:
  // Keeps the name as a string of its own, since the engine lives as long as its icon and may
  // outlast the text behind the view.
  PaintedSymbolEngine(std::string_view name, QColor color) : name_(name), color_(std::move(color)) {}

  // Centres the largest square that fits in `rect`: 24 by 16 gives a side of 16 starting 4 in from
  // the left. The save and restore matter because paintSymbol leaves its pen, brush, font and
  // render hint on the painter, which belongs to the caller. Its result is ignored, so a name
  // without a drawing would paint nothing at all.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QColor color = color_;
    if (mode == QIcon::Disabled) {
      // Scales the colour's own alpha instead of replacing it, so a tint already at 0.5 fades to
      // 0.2. The other modes keep the colour as it is.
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
    // Has to be set before the painter is opened, which then works in points. With 32 by 32 pixels
    // at a scale of 2, the symbol is laid out in 16 by 16 points and still fills the pixmap.
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap's contents are undefined, so without this the area around the symbol could show
    // garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
    return pixmap;
  }

  // The caller owns the copy. QIcon asks for one when an icon that shares its engine is about to
  // be changed.
  QIconEngine* clone() const override { return new PaintedSymbolEngine(name_, color_); }

 private:
  std::string name_;
  QColor color_;
};

// Has to accept exactly the names paintSymbol can draw. One missing here never gets a drawn icon,
// since tinted returns a null one; one accepted without a drawing gives an icon that is not null
// but blank, and icon() would pass that on as the fallback.
bool drawsSymbol(std::string_view name) {
  if (name == "checkmark.circle.fill" || name == "exclamationmark.triangle.fill" || name == "xmark" ||
      name == "xmark.circle" || name == "questionmark.circle" || name == "scope" || name == "arrow.clockwise" ||
      name == "waveform.path.ecg.rectangle" || name == "clock.badge.questionmark" || name == "info.circle" ||
      name == "xmark.octagon.fill" || name == "questionmark.diamond.fill" || name == "lock" || name == "lock.shield" ||
      name == "lock.trianglebadge.exclamationmark" || name == "doc.text.magnifyingglass" || isCircledSymbol(name) || drawsSourceSymbol(name) ||
      std::ranges::find(kPictureSymbols, name) != kPictureSymbols.end()) {
    return true;
  }
  return std::ranges::find(viewerSymbolNames, name) != viewerSymbolNames.end() ||
         std::ranges::find(changeLogSymbolNames, name) != changeLogSymbolNames.end() ||
         std::ranges::find(statusSymbolNames, name) != statusSymbolNames.end() ||
         std::ranges::find(settingsSymbolNames, name) != settingsSymbolNames.end() ||
         std::ranges::find(featureGuideSymbolNames, name) != featureGuideSymbolNames.end() ||
         std::ranges::find(searchSymbolNames, name) != searchSymbolNames.end() ||
         std::ranges::find(analysisSymbolNames, name) != analysisSymbolNames.end();
}

}  // namespace

// Looks for an exact match from the top, so the first entry would win if a name were listed twice.
// The view returned points into string literals and stays valid; an empty one means the table has
// no theme name for the symbol.
std::string_view SymbolIcons::themeName(std::string_view symbolName) {
  for (const auto& [symbol, theme] : kSymbolThemeNames) {
    if (symbol == symbolName) {
      return theme;
    }
  }
  return {};
}

// Needs a running QGuiApplication for the palette. The text colour is read now and kept by the
// drawn icon, so a later change of palette calls for a new icon. "macwindow" has no theme name and
// always comes out drawn; "xmark" is drawn only if the theme lacks "window-close-symbolic". A name
// with neither a theme icon nor a drawing gives a null icon.
QIcon SymbolIcons::icon(std::string_view symbolName) {
  const QIcon drawn = tinted(symbolName, QGuiApplication::palette().color(QPalette::WindowText));
  const std::string_view theme = themeName(symbolName);
  if (theme.empty()) {
    return drawn;
  }
  // The length is passed along because a string_view doesn't promise a closing null.
  return QIcon::fromTheme(QString::fromUtf8(theme.data(), static_cast<qsizetype>(theme.size())), drawn);
}

// Draws in the given colour even where the theme has an icon. The QIcon takes ownership of the new
// engine; a name without a drawing gives a null icon, which callers can test with isNull().
QIcon SymbolIcons::tinted(std::string_view symbolName, const QColor& color) {
  return drawsSymbol(symbolName) ? QIcon(new PaintedSymbolEngine(symbolName, color)) : QIcon();
}

}  // namespace quorrel
