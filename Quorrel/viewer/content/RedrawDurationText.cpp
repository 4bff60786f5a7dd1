/*
 * Formats seconds as text, picking the unit before rounding.
 */
#include "Quorrel/viewer/content/RedrawDurationText.h"

#include <cmath>
#include <cstdio>

namespace quorrel {

std::string redrawDurationText(double seconds) {
  // Written as a negation so that NaN, which fails every ordered comparison, also becomes 0.
  if (!(seconds > 0)) {
    seconds = 0;
  }
  if (seconds < 1) {
    // std::round rounds halves away from zero.
    return std::to_string(static_cast<long long>(std::round(seconds * 1000))) + " ms";
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

}  // namespace quorrel
