#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include <string_view>

class QFrame;
class QWidget;

namespace quorrel {

// The pieces every settings tab is built of, so the tabs read alike.
QString settingsText(std::string_view text);
QLabel* makeSettingsHeading(std::string_view text, QWidget* parent);
// Wrapping plain text in the secondary colour.
QLabel* makeSettingsCaption(std::string_view text, QWidget* parent);
QFrame* makeSettingsDivider(QWidget* parent);
// A caption led by a symbol, both in `color` (the secondary colour when none is given).
QWidget* makeSettingsSymbolCaption(std::string_view symbol, std::string_view text, QWidget* parent,
                                   const QColor& color = QColor());
// An emphasised label led by a symbol, as a section's title.
QWidget* makeSettingsSymbolHeading(std::string_view symbol, std::string_view text, QWidget* parent);

}  // namespace quorrel
