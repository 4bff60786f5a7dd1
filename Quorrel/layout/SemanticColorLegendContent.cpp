/*
 * Turns the legend's inputs into the texts, rows and horizon slider values that a legend view
 * shows. The horizon is handled as a span in seconds back from the reference date: horizonControl
 * derives the range and the current span, the increment and decrement methods move that span by
 * one step, and horizonDateForSpan turns it back into a date. Nothing here changes the inputs; a
 * new horizon is only returned to the caller.
 */
#include "Quorrel/layout/SemanticColorLegendContent.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>

#include "Quorrel/layout/OKLCh.h"

namespace quorrel {

namespace {

// Signed: negative when `later` is in fact the earlier of the two, which relativeDateText uses to
// tell past from future.
double legendSecondsBetween(Timestamp later, Timestamp earlier) {
  return std::chrono::duration<double>(later - earlier).count();
}

}  // namespace

SemanticColorLegendContent::SemanticColorLegendContent(Inputs inputs) : inputs_(std::move(inputs)) {}

std::string SemanticColorLegendContent::menuLabel() const {
  return "Color: " + std::string(displayName(inputs_.mode));
}

std::vector<SemanticColorLegendContent::ModeChoice> SemanticColorLegendContent::modeChoices() const {
  std::vector<ModeChoice> choices;
  for (const SemanticColorMode mode : inputs_.availableModes) {
    choices.push_back({mode, std::string(displayName(mode)), mode == inputs_.mode});
  }
  return choices;
}

std::string SemanticColorLegendContent::menuTooltip() const {
  return "Color Mode \xE2\x80\x94 choose how " + inputs_.visualizationName + " colors represent files";
}

std::string SemanticColorLegendContent::menuAccessibilityLabel() const {
  return inputs_.visualizationName + " color mode, " + std::string(displayName(inputs_.mode));
}

std::string SemanticColorLegendContent::menuAccessibilityHint() const {
  return "Choose how " + inputs_.visualizationName + " colors represent files";
}

std::string SemanticColorLegendContent::hideLabel() const {
  return "Hide " + inputs_.visualizationName + " color legend";
}

std::string SemanticColorLegendContent::panelAccessibilityLabel() const {
  return inputs_.visualizationName + " color legend";
}

std::vector<SemanticColorLegendContent::Row> SemanticColorLegendContent::rows() const {
  std::vector<Row> rows;
  rows.reserve(inputs_.entries.size());
  for (const SemanticColorDescriptor& entry : inputs_.entries) {
    // Components outside sRGB are clipped one by one here, not gamut mapped, so a swatch that does
    // not fit may shift in hue.
    const SRGBComponents rgb = OKLCh{entry.swatch.lightness, entry.swatch.chroma, entry.swatch.hueDegrees}.sRGBComponents();
    rows.push_back({entry.bucketID, entry.label, entry.symbolName, rgb[0], rgb[1], rgb[2], entry.swatch.opacity});
  }
  return rows;
}

// Empty unless the mode is modifiedAge and a horizon date is set; the increment and decrement
// methods then return nothing too.
std::optional<SemanticColorLegendContent::HorizonControl> SemanticColorLegendContent::horizonControl() const {
  if (inputs_.mode != SemanticColorMode::modifiedAge || !inputs_.ageHorizonDate) {
    return std::nullopt;
  }
  const Timestamp reference = inputs_.ageHorizonReferenceDate;
  const Timestamp horizon = *inputs_.ageHorizonDate;
  double upper = kDefaultUpperSpan;
  // The slider reaches back twice as far as the earliest date, but never less than the default: an
  // earliest date 10 years back allows 20 years if that exceeds the default. An earliest date
  // after the reference is ignored.
  if (inputs_.ageHorizonEarliestDate && *inputs_.ageHorizonEarliestDate <= reference) {
    upper = std::max(2 * legendSecondsBetween(reference, *inputs_.ageHorizonEarliestDate), kDefaultUpperSpan);
  }
  // A horizon after the reference counts as 0 and is then raised to the minimum span. The texts
  // below still use the unclamped horizon, so they can name a date outside the slider's range.
  const double span = std::min(std::max(std::max(legendSecondsBetween(reference, horizon), 0.0), kMinimumSpan), upper);
  const std::string dateText = mediumDateText(horizon);
  return HorizonControl{kMinimumSpan,
                        upper,
                        span,
                        (upper - kMinimumSpan) / 20,
                        "Look back to " + dateText,
                        dateText,
                        relativeDateText(horizon, reference)};
}

// A larger span gives an earlier date. The cast drops whatever fraction is finer than the
// Timestamp's own tick.
Timestamp SemanticColorLegendContent::horizonDateForSpan(double span) const {
  return inputs_.ageHorizonReferenceDate -
         std::chrono::duration_cast<Timestamp::duration>(std::chrono::duration<double>(span));
}

std::optional<Timestamp> SemanticColorLegendContent::incrementedHorizon() const {
  const auto control = horizonControl();
  if (!control) {
    return std::nullopt;
  }
  // Incrementing lengthens the span and so moves the horizon further into the past, stopping at
  // the maximum. It starts from the clamped span, so a horizon beyond the range steps from the
  // nearest bound.
  return horizonDateForSpan(std::min(control->maximumSpan, control->span + control->step));
}

std::optional<Timestamp> SemanticColorLegendContent::decrementedHorizon() const {
  const auto control = horizonControl();
  if (!control) {
    return std::nullopt;
  }
  return horizonDateForSpan(std::max(control->minimumSpan, control->span - control->step));
}

std::string SemanticColorLegendContent::mediumDateText(Timestamp date) {
  const std::time_t seconds =
      static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count());
  std::tm local{};
  // A time that cannot be broken down into local calendar fields gives an empty text.
  if (localtime_r(&seconds, &local) == nullptr) {
    return {};
  }
  constexpr std::array<const char*, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // tm_mon counts from 0 and tm_year from 1900, so the fields 2, 5 and 124 read "Mar 5, 2024". The
  // day depends on the local time zone, and the month names are always English.
  return std::string(months[static_cast<std::size_t>(local.tm_mon)]) + " " + std::to_string(local.tm_mday) + ", " +
         std::to_string(local.tm_year + 1900);
}

std::string SemanticColorLegendContent::relativeDateText(Timestamp date, Timestamp reference) {
  const double difference = legendSecondsBetween(date, reference);
  const double magnitude = std::fabs(difference);
  struct Unit {
    const char* name;
    double seconds;
  };
  // Largest first, since the loop takes the first unit that fits. Months are a flat 30 days and
  // years 365, so 360 days reads as 12 months, not 1 year.
  constexpr std::array<Unit, 7> units{Unit{"year", 31'536'000}, Unit{"month", 2'592'000}, Unit{"week", 604'800},
                                      Unit{"day", 86'400},      Unit{"hour", 3'600},      Unit{"minute", 60},
                                      Unit{"second", 1}};
  // Seconds stay chosen when the difference is under one second, giving a count of 0.
  const Unit* chosen = &units.back();
  for (const Unit& unit : units) {
    if (magnitude >= unit.seconds) {
      chosen = &unit;
      break;
    }
  }
  // Rounds down to whole units: 45 days is 1.5 months and reads "1 month", without the plural
  // ending.
  const auto count = static_cast<long long>(std::floor(magnitude / chosen->seconds));
  const std::string amount = std::to_string(count) + " " + chosen->name + (count == 1 ? "" : "s");
  // Equal dates fall on the future side and read "in 0 seconds".
  return difference < 0 ? amount + " ago" : "in " + amount;
}

}  // namespace quorrel
