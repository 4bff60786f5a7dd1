#include "Quorrel/widgets/ui/MenuItemText.h"

namespace quorrel {

// Decodes by explicit length, since a view need not end in a null.
QString menuItemText(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace quorrel
