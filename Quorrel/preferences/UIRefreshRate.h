#pragma once

#include <array>
#include <chrono>
#include <string_view>

#include "platform/defaults/UserDefaults.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How often live scan and Watch results reach the screen. Each level pairs the shortest time
// between two presentation updates a viewer applies (the flush interval) with the share of wall
// time a volume's scan may spend publishing new index versions.
enum class UIRefreshRate { fast, medium, standard, relaxed, slow };

template <>
struct RawValueNames<UIRefreshRate> {
  static constexpr std::array<std::string_view, 5> names{"fast", "medium", "standard", "relaxed", "slow"};
};

std::string_view title(UIRefreshRate rate);
std::chrono::nanoseconds flushInterval(UIRefreshRate rate);
double publicationOverheadFraction(UIRefreshRate rate);

// The level in the preference session's store ("quorrel.ui.refreshRate"); `standard` when absent
// or not a raw value.
UIRefreshRate currentUIRefreshRate();
// Stores the level in the session's store, then posts ".uiRefreshRateChanged" with "rate" = the
// raw value written.
void setCurrentUIRefreshRate(UIRefreshRate rate);
// The same in `defaults`.
void setUIRefreshRate(UIRefreshRate rate, UserDefaults& defaults);

}  // namespace quorrel
