#pragma once

#include <QFont>
#include <QString>

#include <string_view>

class QLabel;
class QWidget;

namespace quorrel {

// A wrapping label of the storage window: its font `scale` times the standard size at `weight`,
// and in the secondary text colour when `secondary`.
QLabel* storageLabel(const QString& text, double scale, QFont::Weight weight, bool secondary, QWidget* parent);
// The same, its text selectable for copying.
QLabel* storageSelectableLabel(const QString& text, double scale, QFont::Weight weight, bool secondary,
                               QWidget* parent);
// An 18-point symbol in `color`, at the top of its cell.
QLabel* storageSymbolLabel(std::string_view symbol, const QColor& color, QWidget* parent);
QString storageText(std::string_view text);

}  // namespace quorrel
