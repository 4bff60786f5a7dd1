#pragma once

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

}  // namespace quorrel
