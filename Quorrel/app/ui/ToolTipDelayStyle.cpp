/*
 * Answers the style's tool tip delay from the user's settings and leaves every other hint to the
 * base style, as it does the delay when there are no defaults.
 */
#include "Quorrel/app/ui/ToolTipDelayStyle.h"

#include <algorithm>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

// A hand-edited delay past this would make tool tips seem never to show.
constexpr std::int64_t kLongestDelayMilliseconds = 10'000;

}  // namespace

ToolTipDelayStyle::ToolTipDelayStyle(std::shared_ptr<const UserDefaults> defaults, const QString& baseStyle)
    : QProxyStyle(baseStyle), defaults_(std::move(defaults)) {}

int ToolTipDelayStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                 QStyleHintReturn* returnData) const {
  if (hint == SH_ToolTip_WakeUpDelay && defaults_) {
    const std::int64_t delay = SettingsStore::read(*defaults_, settings::initialToolTipDelay);
    // Clamped while still 64 bits wide, so narrowing cannot wrap: -5 becomes 0 and 60000 becomes
    // 10000.
    return static_cast<int>(std::clamp<std::int64_t>(delay, 0, kLongestDelayMilliseconds));
  }
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace quorrel
