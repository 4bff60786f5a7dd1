/*
 * Describes each refresh level by a title, an interval and an overhead share, and loads and stores
 * the chosen level. The three accessors read one row of a constant table, picked by the enum
 * value. The session functions apply the same reading and writing to the preference session's
 * store.
 */
#include "Quorrel/preferences/UIRefreshRate.h"

#include <string>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {
namespace {

struct RefreshRatePacing {
  std::string_view title;
  std::chrono::nanoseconds flushInterval;
  double publicationOverheadFraction;
};

// Rows must follow the declaration order of UIRefreshRate, because the enum value is the index.
// Interval times fraction is 20 ms in every row: 250 ms * 0.08, 1 s * 0.02, 5 s * 0.004.
constexpr std::array<RefreshRatePacing, 5> kPacing{{
    {"Fast (up to 4×/sec)", std::chrono::milliseconds(250), 0.08},
    {"Medium (up to 2×/sec)", std::chrono::milliseconds(500), 0.04},
    {"Standard (up to 1×/sec)", std::chrono::seconds(1), 0.02},
    {"Relaxed (up to every 2 sec)", std::chrono::seconds(2), 0.01},
    {"Slow (up to every 5 sec)", std::chrono::seconds(5), 0.004},
}};

const RefreshRatePacing& pacing(UIRefreshRate rate) { return kPacing[static_cast<std::size_t>(rate)]; }

}  // namespace

std::string_view title(UIRefreshRate rate) { return pacing(rate).title; }
std::chrono::nanoseconds flushInterval(UIRefreshRate rate) { return pacing(rate).flushInterval; }
double publicationOverheadFraction(UIRefreshRate rate) { return pacing(rate).publicationOverheadFraction; }

UIRefreshRate currentUIRefreshRate() { return SettingsStore::read(*PreferenceSession::defaults(), settings::uiRefreshRate); }

void setCurrentUIRefreshRate(UIRefreshRate rate) { setUIRefreshRate(rate, *PreferenceSession::defaults()); }

void setUIRefreshRate(UIRefreshRate rate, UserDefaults& defaults) {
  const std::string raw(rawValue(rate));
  defaults.set(settings::uiRefreshRate.key, raw);
  // Posted after the write, so a listener that reads the level back gets the new one.
  NotificationCenter::defaultCenter().post(std::string(settings::uiRefreshRate.notification), {{"rate", raw}});
}

}  // namespace quorrel
