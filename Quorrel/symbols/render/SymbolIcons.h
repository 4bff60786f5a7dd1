#pragma once

#include <string_view>

#include <QColor>
#include <QIcon>

namespace quorrel {

// The app's symbols by name ("checkmark.circle.fill", "xmark", ...): one map from each name to
// the desktop's icon theme (freedesktop names), and our own drawing of each where the theme has
// none, as on a fresh machine. Unknown names give a null icon.
struct SymbolIcons {
  // The theme's icon, else ours drawn in the palette's text colour.
  static QIcon icon(std::string_view symbolName);

  // Ours drawn in `color`, for symbols whose colour carries meaning (a red warning, a green
  // check); crisp at every device pixel ratio.
  static QIcon tinted(std::string_view symbolName, const QColor& color);

  // The freedesktop icon name the symbol maps to; empty for an unknown symbol.
  static std::string_view themeName(std::string_view symbolName);
};

}  // namespace quorrel
