/*
 * Builds filters and sort orders for searches over files, turning days and table bins into the
 * inclusive byte and second bounds that the predicates take. Each search combines a files-only
 * filter with its bounds, and refused input gives none before anything is built.
 */
#include "Quorrel/viewer/model/ViewerReadyMadeSearches.h"

#include <cmath>
#include <limits>

namespace quorrel {
namespace {

constexpr double kReadyMadeSecondsPerDay = 86'400;

// NaN and both infinities fail the first test; zero days is accepted.
bool isAcceptedDayCount(double days) { return std::isfinite(days) && days >= 0; }

InvestigationFilter readyMadeFilesOnly() {
  return InvestigationFilter::matching({InvestigationPredicate::NodeKinds{{NodeKind::file}}});
}

// The path settles ties, so files of equal size keep a fixed order.
std::vector<InvestigationSortDescriptor> readyMadeLargestFirst() {
  return {{InvestigationSortField::sizeBytes, InvestigationSortDirection::descending},
          {InvestigationSortField::path, InvestigationSortDirection::ascending}};
}

}  // namespace

std::optional<ViewerReadyMadeSearch> largeOldFilesSearch(std::int64_t minimumBytes, double days) {
  if (minimumBytes < 0 || !isAcceptedDayCount(days)) {
    return std::nullopt;
  }
  // Only these exact values name the preset: 180 days with one byte more leaves it empty. The
  // filter is built either way, here with a minimum age of 180 * 86,400 = 15,552,000 seconds.
  std::optional<std::string_view> preset;
  if (minimumBytes == 1'000'000'000 && days == 180) {
    preset = "oldLargeFiles";
  }
  InvestigationFilter filter = InvestigationFilter::all({
      readyMadeFilesOnly(),
      InvestigationFilter::matching({InvestigationPredicate::Size{minimumBytes, std::nullopt}}),
      InvestigationFilter::matching({InvestigationPredicate::ModifiedAge{days * kReadyMadeSecondsPerDay, std::nullopt}}),
  });
  return ViewerReadyMadeSearch{preset, std::move(filter), readyMadeLargestFirst()};
}

std::optional<ViewerReadyMadeSearch> recentlyModifiedFilesSearch(double days) {
  if (!isAcceptedDayCount(days)) {
    return std::nullopt;
  }
  std::optional<std::string_view> preset;
  if (days == 7) {
    preset = "last7Days";
  }
  // Only the upper age is bounded: 7 days gives at most 604,800 seconds.
  InvestigationFilter filter = InvestigationFilter::all({
      readyMadeFilesOnly(),
      InvestigationFilter::matching({InvestigationPredicate::ModifiedAge{std::nullopt, days * kReadyMadeSecondsPerDay}}),
  });
  return ViewerReadyMadeSearch{
      preset, std::move(filter),
      {{InvestigationSortField::modifiedAt, InvestigationSortDirection::descending},
       {InvestigationSortField::path, InvestigationSortDirection::ascending}}};
}

std::optional<ViewerReadyMadeSearch> ageSizeBinSearch(const std::optional<FileAgeBinDefinition>& age,
                                                      const std::optional<FileSizeBinDefinition>& size) {
  if ((!age && !size) || (age && age->containsFutureDates)) {
    return std::nullopt;
  }
  std::vector<InvestigationFilter> predicates{readyMadeFilesOnly()};
  if (size) {
    std::optional<std::int64_t> upper;
    // Sizes are whole bytes, so an exclusive bound of 1,000 becomes an inclusive 999. Without an
    // upper bound the range stays open.
    if (size->upperBoundBytesExclusive) {
      upper = *size->upperBoundBytesExclusive - 1;
    }
    predicates.push_back(InvestigationFilter::matching({InvestigationPredicate::Size{size->lowerBoundBytes, upper}}));
  }
  if (age) {
    InvestigationPredicate::ModifiedAge bounds;
    if (age->lowerBoundSeconds) {
      bounds.minSeconds = static_cast<double>(*age->lowerBoundSeconds);
    }
    // Ages can be fractions of a second, so subtracting 1 as for sizes would lose some: with a
    // bound of 86,400, an age of 86,399.5 still belongs to the bin.
    if (age->upperBoundSecondsExclusive) {
      // Ages are compared inclusively: the largest age below the exclusive bound.
      bounds.maxSeconds = std::nextafter(static_cast<double>(*age->upperBoundSecondsExclusive),
                                         -std::numeric_limits<double>::infinity());
    }
    predicates.push_back(InvestigationFilter::matching({bounds}));
  }
  return ViewerReadyMadeSearch{std::nullopt, InvestigationFilter::all(std::move(predicates)),
                               readyMadeLargestFirst()};
}

}  // namespace quorrel
