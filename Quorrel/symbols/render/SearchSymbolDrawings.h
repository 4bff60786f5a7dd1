#pragma once

#include <array>
#include <string_view>

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace quorrel {

// The symbols of Search & Filter (quick filters, saved filters, results) and of the File Kinds
// list that the other drawings lack, so they show where the desktop has no icon theme.
inline constexpr std::array<std::string_view, 24> searchSymbolNames{
    "calendar",          "calendar.badge.clock",    "calendar.badge.exclamationmark", "square.stack.3d.up.fill",
    "folder.fill",       "folder.fill.badge.plus",  "arrow.up.folder.fill",           "externaldrive.fill",
    "hourglass",         "arrow.down.circle",       "arrow.down.circle.fill",         "archivebox.fill",
    "film.fill",         "shippingbox.fill",        "bookmark.fill",                  "bookmark.badge.plus",
    "ellipsis.circle",   "pencil",                  "doc.fill",                       "link",
    "arrow.up.arrow.down", "checkmark",             "exclamationmark.magnifyingglass", "scope.path"};

// Draws one of them in `color` inside the square `box`; false for a name not drawn here.
bool paintSearchSymbol(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color);

}  // namespace quorrel
