/*
 * Maps a measure to a colour in two steps: densityIntensity() squeezes the value into 0 to 1
 * against a maximum, and densityScaleColor() blends the metric's five stops at that intensity. The
 * fitted stops and the blended colours start from the same raw tables, so both describe one scale.
 */
#include "Quorrel/agesize/AgeSizeDensityScale.h"

#include <algorithm>
#include <cmath>

#include "Quorrel/widgets/ColorContrast.h"

namespace quorrel {
namespace {

constexpr std::array<OKLCh, 5> kFileCountStops{
    OKLCh{0.89, 0.08, 285}, OKLCh{0.77, 0.14, 300}, OKLCh{0.68, 0.19, 330}, OKLCh{0.66, 0.20, 15},
    OKLCh{0.76, 0.16, 65}};
constexpr std::array<OKLCh, 5> kAllocatedBytesStops{
    OKLCh{0.88, 0.09, 220}, OKLCh{0.78, 0.13, 175}, OKLCh{0.72, 0.15, 130}, OKLCh{0.75, 0.16, 80},
    OKLCh{0.62, 0.20, 35}};

const std::array<OKLCh, 5>& rawStops(AgeSizeMetric metric) {
  return metric == AgeSizeMetric::fileCount ? kFileCountStops : kAllocatedBytesStops;
}

// From 330 to 15 the plain difference is -315; adding 360 makes it 45, so halfway lies at 352.5,
// and at 0.8 the sum 366 wraps to 6.
double interpolatedHue(double lower, double upper, double fraction) {
  double delta = std::fmod(upper - lower, 360.0);
  if (delta > 180) {
    delta -= 360;
  }
  if (delta < -180) {
    delta += 360;
  }
  const double hue = std::fmod(lower + fraction * delta, 360.0);
  return hue < 0 ? hue + 360 : hue;
}

}  // namespace

std::string_view ageSizeMetricRawValue(AgeSizeMetric metric) {
  return metric == AgeSizeMetric::fileCount ? "fileCount" : "allocatedBytes";
}

std::string_view ageSizeMetricTitle(AgeSizeMetric metric) {
  return metric == AgeSizeMetric::fileCount ? "File count" : "Allocated bytes";
}

double ageSizeMetricValue(const FileDistributionMeasure& measure, AgeSizeMetric metric) {
  return static_cast<double>(metric == AgeSizeMetric::fileCount ? measure.fileCount : measure.allocatedBytes);
}

double densityIntensity(double value, double maximum) {
  if (!std::isfinite(value) || value <= 0 || !std::isfinite(maximum) || maximum <= 0) {
    return 0;
  }
  // With a maximum of 99, a value of 9 gives ln 10 / ln 100 = 0.5. With a maximum of a million, 1
  // gives about 0.05 and is lifted to 0.12.
  const double intensity = std::log1p(std::min(value, maximum)) / std::log1p(maximum);
  return std::min(std::max(intensity, 0.12), 1.0);
}

std::array<OKLCh, 5> densityScaleStops(AgeSizeMetric metric) {
  std::array<OKLCh, 5> stops = rawStops(metric);
  for (OKLCh& stop : stops) {
    stop = stop.gamutMapped();
  }
  return stops;
}

OKLCh densityScaleColor(AgeSizeMetric metric, double intensity) {
  const std::array<OKLCh, 5>& stops = rawStops(metric);
  // NaN would pass through the clamp and leave the cast to an index below undefined.
  const double t = std::isfinite(intensity) ? std::clamp(intensity, 0.0, 1.0) : 0.0;
  const double position = t * static_cast<double>(stops.size() - 1);
  // Intensity 0.6 gives position 2.4: stops 2 and 3, fraction 0.4. At 1 both indexes are 4 and the
  // fraction is 0, the last stop itself.
  const std::size_t lower = std::min(stops.size() - 1, static_cast<std::size_t>(std::floor(position)));
  const std::size_t upper = std::min(lower + 1, stops.size() - 1);
  const double fraction = position - static_cast<double>(lower);
  const OKLCh& from = stops[lower];
  const OKLCh& to = stops[upper];
  return OKLCh{from.l + (to.l - from.l) * fraction, from.c + (to.c - from.c) * fraction,
               interpolatedHue(from.h, to.h, fraction)}
      .gamutMapped();
}

bool prefersDarkText(AgeSizeMetric metric, double intensity) {
  return ColorContrast::prefersDarkText(densityScaleColor(metric, intensity).sRGBComponents());
}

}  // namespace quorrel
