/*
 * Formats a timestamp as short date and time in the default locale and local time zone, dropping
 * anything finer than a millisecond.
 */
#include "Quorrel/settings/ui/SettingsDateText.h"

#include <QDateTime>
#include <QLocale>

#include <chrono>

namespace quorrel {

std::string settingsDateText(Timestamp date) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  return QLocale().toString(QDateTime::fromMSecsSinceEpoch(milliseconds), QLocale::ShortFormat).toStdString();
}

}  // namespace quorrel
