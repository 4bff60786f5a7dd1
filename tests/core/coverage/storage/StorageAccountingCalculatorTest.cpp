/*
 * Checks the arithmetic that splits a volume's capacity into allocated, free, purgeable and
 * unexplained bytes, and the evidence lines that justify each verdict. Reported figures and scan
 * facts are packed into one input, calculate() turns that into a result, and the tests compare its
 * kept figures, ordered codes and verdicts. The first test covers combinations of good, missing,
 * negative and oversized figures. The later ones pin the exact wording and amounts, the behaviour
 * at the 64-bit limit, and the predicates that tell whether a result's remainder can be relied on.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/coverage/storage/StorageAccountingCalculator.h"
#include "tests/core/coverage/storage/StorageAccountingTestSupport.h"

namespace quorrel {
namespace {

using testing::accountingInput;
using testing::cleanWholeVolumeScan;
using testing::codesOf;
using testing::Figures;
using Consistency = StorageAccountingConsistency;
using Completeness = StorageAccountingCompleteness;
using Attribution = StoragePhysicalAttribution;
using Level = StorageAccountingEvidenceLevel;

// Lets an absent figure stand in the brace lists of both the input and the expected result.
constexpr std::nullopt_t none = std::nullopt;

// The figures a result keeps, in result order.
struct Kept {
  // The six share one type, so keptOf must fill them in exactly this order; a swap would still
  // compile.
  std::optional<std::int64_t> total, indexed, basicFree, purgeable, opportunistic, remainder;
  friend bool operator==(const Kept&, const Kept&) = default;
};

// Leaves out the evidence, verdicts and provenance, which the loop compares separately so that a
// failure points at the part that differs.
Kept keptOf(const StorageAccountingResult& result) {
  return {result.totalCapacityBytes,      result.indexedAllocatedBytes,       result.basicFreeBytes,
          result.estimatedPurgeableBytes, result.opportunisticAvailableBytes, result.systemSharedOrUnexplainedBytes};
}

TEST(StorageAccountingCalculator, WorkedExamples) {
  // Without a snapshot the outcome and the counts are unknown, but the scope is still the whole
  // volume, so the row using these facts expects no scope line.
  const StorageAccountingScanCoverageFacts noSnapshot =
      StorageAccountingScanCoverageFacts::make(StorageAccountingScanScope::wholeVolume, nullptr);
  struct Case {
    const char* name;
    // Given in the order total, basic, important, opportunistic, allocated. The allocated figure
    // comes last here but second in Kept.
    Figures figures;
    StorageAccountingScanCoverageFacts facts;
    // Compared in order: lines about the figures come first, then those about scan coverage, and
    // the shared storage line closes each list.
    std::vector<std::string> codes;
    // Purgeable is important minus basic, but not below 0: 400 - 300 gives 100, while 400 - 450
    // gives 0. The remainder is the total less allocated, basic and purgeable bytes: 1000 - 500 -
    // 300 - 100 = 100. Opportunistic bytes are not part of that sum, so their absence changes
    // nothing, yet a negative value still withholds the remainder.
    Kept kept;
    // A figure that is negative, above the total or does not fit makes the result inconsistent.
    // One that is merely missing makes it indeterminate, except for the opportunistic figure,
    // which is optional.
    Consistency consistency;
    // Unavailable only where no figure survives. One kept figure is enough for partial, such as
    // the total of 10 in the row where the other four exceed it.
    Completeness completeness;
    // Follows the allocated figure: unavailable where that is missing, negative or above the
    // total, and otherwise a warning of overlap, even when the total itself was refused.
    Attribution attribution;
  };
  // Figures are held against the total only if the total was accepted: 1200 allocated of 1000 is
  // dropped, but 5000 is kept beside a total of -1. Equality passes, so 1000 allocated of 1000
  // leaves a remainder of 0.
  const Case cases[] = {
      {"all sound", {1000, 300, 400, 350, 500}, cleanWholeVolumeScan(), {"apfs_aggregate_accounting"},
       {1000, 500, 300, 100, 350, 100}, Consistency::consistent, Completeness::complete,
       Attribution::mayContainSharedExtentOverlap},
      {"basic above important: nothing purgeable", {1000, 450, 400, 350, 500}, cleanWholeVolumeScan(),
       {"apfs_aggregate_accounting"}, {1000, 500, 450, 0, 350, 50}, Consistency::consistent, Completeness::complete,
       Attribution::mayContainSharedExtentOverlap},
      {"every figure equal to what is left fits", {1000, 0, 0, 1000, 1000}, cleanWholeVolumeScan(),
       {"apfs_aggregate_accounting"}, {1000, 1000, 0, 0, 1000, 0}, Consistency::consistent, Completeness::complete,
       Attribution::mayContainSharedExtentOverlap},
      {"purgeable does not fit", {1000, 300, 500, none, 600}, cleanWholeVolumeScan(),
       {"accounting_components_exceed_total", "apfs_aggregate_accounting"}, {1000, 600, 300, 200, none, none},
       Consistency::inconsistent, Completeness::partial, Attribution::mayContainSharedExtentOverlap},
      {"allocation above total", {1000, 300, 400, 350, 1200}, cleanWholeVolumeScan(),
       {"scanned_allocated_exceeds_total", "apfs_aggregate_accounting"}, {1000, none, 300, 100, 350, none},
       Consistency::inconsistent, Completeness::partial, Attribution::unavailable},
      {"negative opportunistic spoils a computable remainder", {1000, 300, 400, -5, 500}, cleanWholeVolumeScan(),
       {"negative_opportunistic_available_capacity", "apfs_aggregate_accounting"}, {1000, 500, 300, 100, none, none},
       Consistency::inconsistent, Completeness::partial, Attribution::mayContainSharedExtentOverlap},
      {"absent opportunistic adds nothing", {1000, 300, 400, none, 500}, cleanWholeVolumeScan(),
       {"apfs_aggregate_accounting"}, {1000, 500, 300, 100, none, 100}, Consistency::consistent,
       Completeness::complete, Attribution::mayContainSharedExtentOverlap},
      {"nothing at all", {}, noSnapshot,
       {"missing_total_capacity", "missing_basic_available_capacity", "missing_important_available_capacity",
        "missing_scanned_allocated_bytes", "scan_outcome_unknown", "unknown_excluded_count",
        "unknown_unreadable_count", "unknown_undescribed_exclusion_rule_count",
        "unknown_filesystem_identity_unavailable_boundary_count", "apfs_aggregate_accounting"},
       {}, Consistency::indeterminate, Completeness::unavailable, Attribution::unavailable},
      {"no total", {none, 300, 400, 350, 500}, cleanWholeVolumeScan(),
       {"missing_total_capacity", "apfs_aggregate_accounting"}, {none, 500, 300, 100, 350, none},
       Consistency::indeterminate, Completeness::partial, Attribution::mayContainSharedExtentOverlap},
      {"negative total disables the total tests", {-1, 300, 400, 350, 5000}, cleanWholeVolumeScan(),
       {"negative_total_capacity", "apfs_aggregate_accounting"}, {none, 5000, 300, 100, 350, none},
       Consistency::inconsistent, Completeness::partial, Attribution::mayContainSharedExtentOverlap},
      {"no important-usage figure", {1000, 300, none, 350, 500}, cleanWholeVolumeScan(),
       {"missing_important_available_capacity", "apfs_aggregate_accounting"}, {1000, 500, 300, none, 350, none},
       Consistency::indeterminate, Completeness::partial, Attribution::mayContainSharedExtentOverlap},
      {"everything refused", {-1, -2, -3, -4, -5}, cleanWholeVolumeScan(),
       {"negative_total_capacity", "negative_basic_available_capacity", "negative_important_available_capacity",
        "negative_opportunistic_available_capacity", "negative_indexed_allocated_bytes", "apfs_aggregate_accounting"},
       {}, Consistency::inconsistent, Completeness::unavailable, Attribution::unavailable},
      {"every figure above the total", {10, 11, 12, 13, 14}, cleanWholeVolumeScan(),
       {"basic_available_exceeds_total", "important_available_exceeds_total", "opportunistic_available_exceeds_total",
        "scanned_allocated_exceeds_total", "apfs_aggregate_accounting"},
       {10, none, none, none, none, none}, Consistency::inconsistent, Completeness::partial, Attribution::unavailable},
      {"sound figures, subtree scan", {1000, 300, 400, 350, 500},
       {StorageAccountingScanScope::subtree, ScanCoverageOutcome::complete, 0, 0, 0, 0, 0},
       {"scan_scope_subtree", "apfs_aggregate_accounting"}, {1000, 500, 300, 100, 350, 100},
       Consistency::consistent, Completeness::partial, Attribution::mayContainSharedExtentOverlap},
  };
  for (const Case& c : cases) {
    const StorageAccountingResult result = StorageAccountingCalculator::calculate(accountingInput(c.figures, c.facts));
    EXPECT_EQ(codesOf(result.evidence), c.codes) << c.name;
    EXPECT_EQ(keptOf(result), c.kept) << c.name;
    EXPECT_EQ(result.consistency, c.consistency) << c.name;
    EXPECT_EQ(result.completeness, c.completeness) << c.name;
    EXPECT_EQ(result.provenance.physicalAttribution, c.attribution) << c.name;
    EXPECT_EQ(result.provenance.capacityConsistency, c.consistency) << c.name;
    // Stays unknown for every row, since none of these figures tells how much could be reclaimed.
    EXPECT_EQ(result.provenance.reclaimEstimate, StorageReclaimEstimate::unknown) << c.name;
    EXPECT_EQ(result.scanScope, c.facts.scope) << c.name;
    if (result.systemSharedOrUnexplainedBytes) {
      EXPECT_GE(*result.systemSharedOrUnexplainedBytes, 0) << c.name;
    }
  }
}

TEST(StorageAccountingCalculator, ProblemLinesNameTheFigureAndItsAmount) {
  using Evidence = StorageAccountingEvidence;
  // The line about a refused figure keeps the raw value, here -7, although the result itself drops
  // it.
  const auto negative = StorageAccountingCalculator::calculate(accountingInput({-7, 300, 400, 350, 500}));
  EXPECT_EQ(negative.evidence.front(),
            (Evidence{"negative_total_capacity", Level::problem, "Invalid total capacity",
                      "The filesystem reported a negative byte count, so this value was not used.", -7}));

  const auto above = StorageAccountingCalculator::calculate(accountingInput({1000, 1001, 400, 350, 1200}));
  // Basic and allocated bytes each exceed 1000 and add one line, and the shared storage line makes
  // three. The assertion also guards the indexing below.
  ASSERT_EQ(above.evidence.size(), 3U);
  EXPECT_EQ(above.evidence[0],
            (Evidence{"basic_available_exceeds_total", Level::problem, "Basic free capacity exceeds total capacity",
                      "The observations cannot form a consistent volume accounting result.", 1001}));
  EXPECT_EQ(above.evidence[1].title, "Indexed allocation exceeds total capacity");
  EXPECT_EQ(above.evidence[1].detail,
            "Quorrel sums each file's allocated bytes. Files can share blocks (reflinks), so that per-file total can "
            "exceed physical disk usage; it is withheld from the capacity breakdown rather than presented as used "
            "space.");
  EXPECT_EQ(above.evidence[1].amountBytes, 1200);

  // Allocated and basic bytes leave 1000 - 600 - 300 = 100, and the purgeable estimate is 500 -
  // 300 = 200. The amount reported is that whole 200, not the 100 by which it is too large.
  const auto overflowing = StorageAccountingCalculator::calculate(accountingInput({1000, 300, 500, none, 600}));
  EXPECT_EQ(overflowing.evidence.front(),
            (Evidence{"accounting_components_exceed_total", Level::problem, "Reported storage exceeds total capacity",
                      "The estimated purgeable capacity does not fit in the capacity remaining after the other "
                      "reported categories.",
                      200}));
  // The allocated bytes are taken off first, leaving 500, so basic free at 600 is the figure
  // blamed. Purgeable is 0 here and cannot be the cause.
  const auto basicTooLarge = StorageAccountingCalculator::calculate(accountingInput({1000, 600, 600, none, 500}));
  EXPECT_EQ(basicTooLarge.evidence.front().detail,
            "The basic free capacity does not fit in the capacity remaining after the other reported categories.");
  EXPECT_EQ(basicTooLarge.evidence.front().amountBytes, 600);

  // A missing figure is a caution rather than a problem and has no amount to report.
  const auto missing = StorageAccountingCalculator::calculate(accountingInput({1000, none, 400, 350, 500}));
  EXPECT_EQ(missing.evidence.front(),
            (Evidence{"missing_basic_available_capacity", Level::caution, "Basic free capacity is unavailable",
                      "The dashboard will remain partial until this value is available.", none}));
  EXPECT_EQ(missing.evidence.back(),
            (Evidence{"apfs_aggregate_accounting", Level::information, "Shared storage remains an estimate",
                      "Local snapshots, shared blocks (reflinks) and filesystem bookkeeping are not attributed "
                      "exactly by these aggregate values.",
                      none}));
}

TEST(StorageAccountingCalculator, LargestFiguresNeverOverflow) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // Allocated and purgeable bytes are both kMax, so adding them up would overflow a signed 64-bit
  // integer, which is undefined in C++. The misfit has to be found without forming that sum.
  const auto full = StorageAccountingCalculator::calculate(accountingInput({kMax, 0, kMax, kMax, kMax}));
  EXPECT_EQ(full.consistency, Consistency::inconsistent);  // the purgeable kMax no longer fits
  // Basic free takes the whole total, purgeable is kMax - kMax = 0 and nothing is allocated, so
  // the remainder is exactly 0 and still counts as present.
  const auto fits = StorageAccountingCalculator::calculate(accountingInput({kMax, kMax, kMax, kMax, 0}));
  EXPECT_EQ(fits.systemSharedOrUnexplainedBytes, 0);
  EXPECT_TRUE(fits.isCompleteAndConsistent());
}

TEST(StorageAccountingCalculator, ResultPredicates) {
  const auto sound = StorageAccountingCalculator::calculate(accountingInput({1000, 300, 400, 350, 500}));
  EXPECT_TRUE(sound.hasConsistentWholeVolumeRemainder());
  EXPECT_TRUE(sound.isCompleteAndConsistent());

  auto subtreeFacts = cleanWholeVolumeScan();
  subtreeFacts.scope = StorageAccountingScanScope::subtree;
  const auto subtree =
      StorageAccountingCalculator::calculate(accountingInput({1000, 300, 400, 350, 500}, subtreeFacts));
  // The subtraction itself still gives 100 for a subtree; the predicate refuses it because a
  // subtree's allocation cannot explain the whole volume.
  EXPECT_FALSE(subtree.hasConsistentWholeVolumeRemainder());
  EXPECT_FALSE(subtree.isCompleteAndConsistent());  // consistent, but partial

  auto partialScan = cleanWholeVolumeScan();
  partialScan.outcome = ScanCoverageOutcome::partial;
  const auto partial = StorageAccountingCalculator::calculate(accountingInput({1000, 300, 400, 350, 500}, partialScan));
  // An incomplete scan does not take away the remainder, because this predicate looks at scope and
  // consistency. Only the stricter one below also asks for completeness.
  EXPECT_TRUE(partial.hasConsistentWholeVolumeRemainder());
  EXPECT_FALSE(partial.isCompleteAndConsistent());

  // The copy still says consistent and complete while the remainder is gone, so the predicates
  // must look at the optional itself and not rely on the verdicts alone.
  StorageAccountingResult decodedWithoutRemainder = sound;
  decodedWithoutRemainder.systemSharedOrUnexplainedBytes.reset();
  EXPECT_FALSE(decodedWithoutRemainder.hasConsistentWholeVolumeRemainder());
  EXPECT_FALSE(decodedWithoutRemainder.isCompleteAndConsistent());
}

}  // namespace
}  // namespace quorrel
