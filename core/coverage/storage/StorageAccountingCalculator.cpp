/*
 * Splits a volume's capacity into indexed, free, purgeable and unexplained bytes, and records as
 * evidence why a figure is missing or refused. The input figures are copied into one working set,
 * which the checks empty entry by entry; the estimate, the remainder and the result then read only
 * what survived. A single refusal marks the whole set as rejected, which withholds the remainder
 * and makes the result inconsistent. Negative figures must be removed before the comparison with
 * the total, because the later arithmetic relies on values from zero up to the total.
 */
#include "core/coverage/storage/StorageAccountingCalculator.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quorrel {
namespace {

using Level = StorageAccountingEvidenceLevel;

// The five input figures, in the order every check visits them.
enum Figure : std::size_t { total, basicAvailable, importantAvailable, opportunisticAvailable, indexedAllocated };

// The evidence wording for one figure. An empty missingCode is tested by reportMissingFigures,
// whereas the empty above-total texts of the total are simply not reached, since the total is not
// compared with itself.
struct FigureText {
  std::string_view negativeCode;
  std::string_view negativeTitle;
  std::string_view missingCode;  // empty: a missing figure of this kind adds no line
  std::string_view missingTitle;
  std::string_view aboveTotalCode;  // empty for the total itself
  std::string_view aboveTotalTitle;
};

// Indexed by Figure, so the rows must stay in the enumerator order; a swapped row would attach the
// wrong code and title to a figure.
constexpr std::array<FigureText, 5> kFigureTexts{{
    {"negative_total_capacity", "Invalid total capacity", "missing_total_capacity", "Total capacity is unavailable",
     "", ""},
    {"negative_basic_available_capacity", "Invalid basic free capacity", "missing_basic_available_capacity",
     "Basic free capacity is unavailable", "basic_available_exceeds_total",
     "Basic free capacity exceeds total capacity"},
    {"negative_important_available_capacity", "Invalid important-usage available capacity",
     "missing_important_available_capacity", "Purgeable capacity cannot be estimated",
     "important_available_exceeds_total", "Important-usage available capacity exceeds total capacity"},
    {"negative_opportunistic_available_capacity", "Invalid opportunistic-usage available capacity", "", "",
     "opportunistic_available_exceeds_total", "Opportunistic-usage available capacity exceeds total capacity"},
    {"negative_indexed_allocated_bytes", "Invalid indexed allocated bytes", "missing_scanned_allocated_bytes",
     "Scanned allocation is unavailable", "scanned_allocated_exceeds_total",
     "Indexed allocation exceeds total capacity"},
}};

constexpr std::string_view kNegativeDetail =
    "The filesystem reported a negative byte count, so this value was not used.";
constexpr std::string_view kMissingDetail = "The dashboard will remain partial until this value is available.";
constexpr std::string_view kAboveTotalDetail = "The observations cannot form a consistent volume accounting result.";
// Used for the indexed allocation alone, where exceeding the total can come from shared blocks
// being counted once per file.
constexpr std::string_view kAllocationAboveTotalDetail =
    "Quorrel sums each file's allocated bytes. Files can share blocks (reflinks), so that per-file total can exceed "
    "physical disk usage; it is withheld from the capacity breakdown rather than presented as used space.";

// The figures being checked: each usable one holds its value, a missing or refused one is empty.
struct Figures {
  std::array<std::optional<std::int64_t>, 5> usable;
  // Set on any refusal and not cleared again. It keeps a refused figure distinguishable from one
  // that was not supplied, as both are empty in `usable`.
  bool rejected = false;

  const std::optional<std::int64_t>& operator[](Figure figure) const { return usable[figure]; }
};

// Appends one evidence entry, copying the texts into strings of its own. Entries keep the order in
// which the checks run.
void line(std::vector<StorageAccountingEvidence>& evidence, std::string_view code, Level level,
          std::string_view title, std::string_view detail, std::optional<std::int64_t> amount) {
  evidence.push_back({std::string(code), level, std::string(title), std::string(detail), amount});
}

// Zero is accepted as a real value. A refused total also switches off refuseFiguresAboveTotal,
// which has nothing left to compare with.
void refuseNegativeFigures(Figures& figures, std::vector<StorageAccountingEvidence>& evidence) {
  for (std::size_t figure = 0; figure < figures.usable.size(); ++figure) {
    std::optional<std::int64_t>& value = figures.usable[figure];
    if (value && *value < 0) {
      // The entry must be written before the reset, because it carries the refused amount.
      line(evidence, kFigureTexts[figure].negativeCode, Level::problem, kFigureTexts[figure].negativeTitle,
           kNegativeDetail, value);
      value.reset();
      figures.rejected = true;
    }
  }
}

// Looks at the original input rather than the working figures, so a figure just refused as
// negative is not reported a second time as missing. A missing figure is a caution and does not
// set `rejected`.
void reportMissingFigures(const StorageAccountingInput& input, std::vector<StorageAccountingEvidence>& evidence) {
  const std::array<const std::optional<std::int64_t>*, 5> given{
      &input.totalCapacityBytes, &input.basicAvailableCapacityBytes, &input.importantUsageAvailableCapacityBytes,
      &input.opportunisticUsageAvailableCapacityBytes, &input.indexedAllocatedBytes};
  for (std::size_t figure = 0; figure < given.size(); ++figure) {
    if (!*given[figure] && !kFigureTexts[figure].missingCode.empty()) {
      line(evidence, kFigureTexts[figure].missingCode, Level::caution, kFigureTexts[figure].missingTitle,
           kMissingDetail, std::nullopt);
    }
  }
}

// A figure equal to the total is accepted. Each figure is compared on its own here; whether they
// fit together is decided in remainder.
void refuseFiguresAboveTotal(Figures& figures, std::vector<StorageAccountingEvidence>& evidence) {
  if (!figures[total]) {
    return;
  }
  const std::int64_t totalBytes = *figures[total];
  for (Figure figure : {basicAvailable, importantAvailable, opportunisticAvailable, indexedAllocated}) {
    std::optional<std::int64_t>& value = figures.usable[figure];
    if (value && *value > totalBytes) {
      line(evidence, kFigureTexts[figure].aboveTotalCode, Level::problem, kFigureTexts[figure].aboveTotalTitle,
           figure == indexedAllocated ? kAllocationAboveTotalDetail : kAboveTotalDetail, value);
      value.reset();
      figures.rejected = true;
    }
  }
}

// Takes purgeable space as what important usage could obtain beyond the basic free space: 100
// basic and 150 important give 50. When important is not larger the estimate is 0, a known value,
// unlike the empty result for a missing figure. Both operands are non-negative by now, so the
// subtraction cannot overflow.
std::optional<std::int64_t> purgeableEstimate(const Figures& figures) {
  if (!figures[basicAvailable] || !figures[importantAvailable]) {
    return std::nullopt;
  }
  const std::int64_t basic = *figures[basicAvailable];
  const std::int64_t important = *figures[importantAvailable];
  return basic < important ? important - basic : 0;
}

struct Remainder {
  StorageAccountingConsistency consistency = StorageAccountingConsistency::indeterminate;
  std::optional<std::int64_t> bytes;
};

// Subtracts the allocation, the basic free space and the purgeable estimate from the total, each
// only once it is known to fit, so nothing can go below zero or overflow.
Remainder remainder(const Figures& figures, std::optional<std::int64_t> purgeable,
                    std::vector<StorageAccountingEvidence>& evidence) {
  // Tested before the missing figures, because a refusal also empties its figure and would
  // otherwise come out as indeterminate. A refused opportunistic figure counts too, although it
  // takes no part in the subtraction.
  if (figures.rejected) {
    return {StorageAccountingConsistency::inconsistent, std::nullopt};
  }
  if (!figures[total] || !figures[basicAvailable] || !figures[indexedAllocated] || !figures[importantAvailable] ||
      !purgeable) {
    return {StorageAccountingConsistency::indeterminate, std::nullopt};
  }
  struct Part {
    std::int64_t bytes;
    std::string_view name;
  };
  std::int64_t left = *figures[total];
  // With a total of 500, 300 indexed, 100 free and 50 purgeable, the remainder goes 500, 200, 100,
  // 50, and the last 50 is returned as unexplained. With 450 indexed instead, only 50 is left, so
  // the free capacity of 100 does not fit and is the part named. The order of the parts therefore
  // decides which one the evidence blames.
  for (const Part part : {Part{*figures[indexedAllocated], "indexed allocation"},
                          Part{*figures[basicAvailable], "basic free capacity"},
                          Part{*purgeable, "estimated purgeable capacity"}}) {
    if (part.bytes > left) {
      // The amount recorded is the whole part that did not fit, not the excess over what was left.
      evidence.push_back({"accounting_components_exceed_total", Level::problem,
                          "Reported storage exceeds total capacity",
                          "The " + std::string(part.name) +
                              " does not fit in the capacity remaining after the other reported categories.",
                          part.bytes});
      return {StorageAccountingConsistency::inconsistent, std::nullopt};
    }
    left -= part.bytes;
  }
  return {StorageAccountingConsistency::consistent, left};
}

// A single usable figure, even the opportunistic one, is enough to give partial instead of
// unavailable. Complete needs both a complete scan and a consistent remainder, so a capacity split
// that adds up still stays partial after an incomplete scan.
StorageAccountingCompleteness completeness(const Figures& figures, StorageEnumerationCoverage coverage,
                                           StorageAccountingConsistency consistency) {
  const bool nothingUsable = std::ranges::none_of(figures.usable, [](const auto& value) { return value.has_value(); });
  if (nothingUsable) {
    return StorageAccountingCompleteness::unavailable;
  }
  if (coverage != StorageEnumerationCoverage::complete || consistency != StorageAccountingConsistency::consistent) {
    return StorageAccountingCompleteness::partial;
  }
  return StorageAccountingCompleteness::complete;
}

}  // namespace

StorageAccountingResult StorageAccountingCalculator::calculate(const StorageAccountingInput& input) {
  std::vector<StorageAccountingEvidence> evidence;
  // The initializer order must match Figure, as must the pointer array in reportMissingFigures.
  // `rejected` keeps its default of false.
  Figures figures{{input.totalCapacityBytes, input.basicAvailableCapacityBytes,
                   input.importantUsageAvailableCapacityBytes, input.opportunisticUsageAvailableCapacityBytes,
                   input.indexedAllocatedBytes}};
  refuseNegativeFigures(figures, evidence);
  reportMissingFigures(input, evidence);
  refuseFiguresAboveTotal(figures, evidence);
  // Must follow both refusal passes, so that a refused free or important figure leaves the
  // estimate empty.
  const std::optional<std::int64_t> purgeable = purgeableEstimate(figures);
  const Remainder left = remainder(figures, purgeable, evidence);
  // The returned coverage goes into both the completeness and the provenance.
  const StorageEnumerationCoverage coverage = appendScanCoverageEvidence(input.scanCoverage, evidence);
  // Added on every call, so the evidence is not empty even when all figures are usable and
  // consistent.
  line(evidence, "apfs_aggregate_accounting", Level::information, "Shared storage remains an estimate",
       "Local snapshots, shared blocks (reflinks) and filesystem bookkeeping are not attributed exactly by these "
       "aggregate values.",
       std::nullopt);

  StorageAccountingResult result;
  result.scanScope = input.scanCoverage.scope;
  // The result takes the checked figures, not the input: a refused value appears only as an amount
  // in the evidence.
  result.totalCapacityBytes = figures[total];
  result.indexedAllocatedBytes = figures[indexedAllocated];
  result.basicFreeBytes = figures[basicAvailable];
  result.estimatedPurgeableBytes = purgeable;
  result.opportunisticAvailableBytes = figures[opportunisticAvailable];
  result.systemSharedOrUnexplainedBytes = left.bytes;
  result.consistency = left.consistency;
  result.completeness = completeness(figures, coverage, left.consistency);
  // The overlap warning applies only while an indexed allocation survives; without one there is
  // nothing to attribute.
  result.provenance = {coverage,
                       figures[indexedAllocated] ? StoragePhysicalAttribution::mayContainSharedExtentOverlap
                                                 : StoragePhysicalAttribution::unavailable,
                       left.consistency, StorageReclaimEstimate::unknown};
  result.evidence = std::move(evidence);
  return result;
}

}  // namespace quorrel
