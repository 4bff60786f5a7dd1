#pragma once

#include <array>
#include <string_view>

#include "Quorrel/layout/OKLCh.h"
#include "core/analysis/agesize/FileDistributionMeasure.h"

namespace quorrel {

// What the Age & Size grid, legend and distribution bars measure.
enum class AgeSizeMetric { allocatedBytes, fileCount };

inline constexpr std::array kAgeSizeMetrics{AgeSizeMetric::allocatedBytes, AgeSizeMetric::fileCount};

std::string_view ageSizeMetricRawValue(AgeSizeMetric metric);
std::string_view ageSizeMetricTitle(AgeSizeMetric metric);

// The measure's file count or allocated bytes, as the metric says.
double ageSizeMetricValue(const FileDistributionMeasure& measure, AgeSizeMetric metric);

// Logarithmic: ln(1 + value) / ln(1 + maximum), at least 0.12 for any positive value so that no
// busy cell vanishes, at most 1; 0 for a value or maximum that is not a positive number.
double densityIntensity(double value, double maximum);

// The metric's five colour stops, each fitted into sRGB, from least to most.
std::array<OKLCh, 5> densityScaleStops(AgeSizeMetric metric);

// The intensity (limited to 0…1) along the stops, hue taking the shorter arc, fitted into sRGB.
OKLCh densityScaleColor(AgeSizeMetric metric, double intensity);

// Whether black text contrasts more than white on that colour.
bool prefersDarkText(AgeSizeMetric metric, double intensity);

}  // namespace quorrel
