#pragma once

#include <QFont>
#include <QString>

#include <string_view>

class QLabel;
class QToolButton;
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
// A flat, checkable title with a disclosure arrow that turns down while checked (expanded);
// collapsed at first. Whoever makes it shows and hides the content on `toggled`.
QToolButton* storageDisclosureToggle(const QString& title, QFont::Weight weight, QWidget* parent);

}  // namespace quorrel
