#pragma once

#include <QFont>
#include <QString>

#include <string_view>

class QLabel;
class QWidget;

namespace quorrel {

// The few looks the Verified Duplicates window's parts share.
QString dupText(std::string_view text);
QFont dupFont(const QFont& base, double scale, QFont::Weight weight);
// A label in the secondary text colour (the window text at 60 %).
QLabel* dupSecondaryLabel(const QString& text, QWidget* parent);
// A bar whose background is the base colour at 45 % over the window, light or dark alike.
QWidget* dupTintedBar(QWidget* parent);

}  // namespace quorrel
