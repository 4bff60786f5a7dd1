/*
 * Checks how the facts of a scan become evidence lines and a coverage verdict. A snapshot is built
 * from adjustable fields, reduced to facts together with a scope, and passed to the function that
 * appends the lines and returns the verdict. The first tests follow that whole path, and the later
 * ones call the helpers for counts and mount boundaries directly and pin the wording and level of
 * the lines. Order matters throughout: scope, outcome, then the counts.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/coverage/storage/StorageAccountingCalculator.h"
#include "tests/core/coverage/storage/StorageAccountingTestSupport.h"

namespace quorrel {
namespace {

using testing::codesOf;
using Scope = StorageAccountingScanScope;
using Coverage = StorageEnumerationCoverage;
using Level = StorageAccountingEvidenceLevel;
using Fields = ScanCoverageSnapshot::Fields;

// A complete scan that skipped nothing, adjusted by `adjust`.
ScanCoverageSnapshot snapshot(const std::function<void(Fields&)>& adjust) {
  // Progress is set before adjust runs, because counts() writes through it and an adjuster may
  // also reset it.
  Fields fields;
  fields.outcome = ScanCoverageOutcome::complete;
  fields.bestKnownProgress = ScanProgress{};
  adjust(fields);
  return ScanCoverageSnapshot(std::move(fields));
}

// Needs bestKnownProgress to hold a value, since dereferencing an empty optional is undefined.
// Only the first two numbers live in the progress; the others have fields of their own and survive
// its reset.
void counts(Fields& fields, std::int64_t excluded, std::int64_t unreadable, std::int64_t undescribedRules,
            std::int64_t mountBoundaries, std::int64_t identityUnavailable) {
  fields.bestKnownProgress->excludedCount = excluded;
  fields.bestKnownProgress->unreadableCount = unreadable;
  fields.undescribedExclusionRuleCount = undescribedRules;
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{mountBoundaries, identityUnavailable};
}

TEST(StorageAccountingCoverageEvidence, ScopeAndSnapshotDecideTheLinesAndVerdict) {
  struct Case {
    const char* name;
    Scope scope;
    std::function<void(Fields&)> adjust;  // empty: no snapshot at all
    std::vector<std::string> codes;
    Coverage verdict;
  };
  // Mount boundaries add a line but do not lower the verdict, while each other line makes it
  // partial. The verdict is unavailable only without a snapshot; one that merely lacks progress is
  // partial. The mount boundary line stands before the identity line, and an unknown mount count
  // adds nothing.
  const Case cases[] = {
      {"no snapshot", Scope::wholeVolume, {},
       {"scan_outcome_unknown", "unknown_excluded_count", "unknown_unreadable_count",
        "unknown_undescribed_exclusion_rule_count", "unknown_filesystem_identity_unavailable_boundary_count"},
       Coverage::unavailable},
      {"clean", Scope::wholeVolume, [](Fields&) {}, {}, Coverage::complete},
      {"two mount boundaries", Scope::wholeVolume, [](Fields& f) { counts(f, 0, 0, 0, 2, 0); },
       {"mount_boundary_count"}, Coverage::complete},
      {"subtree with mount boundaries", Scope::subtree, [](Fields& f) { counts(f, 0, 0, 0, 2, 0); },
       {"scan_scope_subtree", "mount_boundary_count"}, Coverage::partial},
      {"unknown scope", Scope::unknown, [](Fields&) {}, {"scan_scope_unknown"}, Coverage::partial},
      {"no progress", Scope::wholeVolume, [](Fields& f) { f.bestKnownProgress.reset(); },
       {"unknown_excluded_count", "unknown_unreadable_count"}, Coverage::partial},
      {"in progress", Scope::wholeVolume, [](Fields& f) { f.outcome = ScanCoverageOutcome::inProgress; },
       {"scan_in_progress"}, Coverage::partial},
      {"partial", Scope::wholeVolume, [](Fields& f) { f.outcome = ScanCoverageOutcome::partial; },
       {"scan_partial"}, Coverage::partial},
      {"failed", Scope::wholeVolume, [](Fields& f) { f.outcome = ScanCoverageOutcome::failed; }, {"scan_failed"},
       Coverage::partial},
      {"every count, boundary line between", Scope::wholeVolume, [](Fields& f) { counts(f, 3, 1, 2, 1, 4); },
       {"nonzero_excluded_count", "nonzero_unreadable_count", "nonzero_undescribed_exclusion_rule_count",
        "mount_boundary_count", "nonzero_filesystem_identity_unavailable_boundary_count"},
       Coverage::partial},
      {"negative progress counts", Scope::wholeVolume, [](Fields& f) { counts(f, -1, -2, 0, 0, 0); },
       {"invalid_excluded_count", "invalid_unreadable_count"}, Coverage::partial},
      {"failed subtree still lists every count", Scope::subtree,
       [](Fields& f) {
         f.outcome = ScanCoverageOutcome::failed;
         // Removes the excluded and unreadable counts only, so the expected list has two unknown
         // lines and not four.
         f.bestKnownProgress.reset();
       },
       {"scan_scope_subtree", "scan_failed", "unknown_excluded_count", "unknown_unreadable_count"},
       Coverage::partial},
  };
  for (const Case& c : cases) {
    // An empty function means no snapshot, whereas the clean row passes a lambda that does nothing
    // and so gets an untouched one. The optional is a named variable so that the pointer taken
    // from it below stays valid.
    const std::optional<ScanCoverageSnapshot> given = c.adjust ? std::optional(snapshot(c.adjust)) : std::nullopt;
    const auto facts = StorageAccountingScanCoverageFacts::make(c.scope, given ? &*given : nullptr);
    // The list starts with a line already in it, which shows that new lines are added behind it
    // and that it has no effect on the verdict.
    std::vector<StorageAccountingEvidence> evidence{{"earlier", Level::information, "t", "d", std::nullopt}};
    const Coverage verdict = StorageAccountingCalculator::appendScanCoverageEvidence(facts, evidence);
    std::vector<std::string> expected{"earlier"};
    expected.insert(expected.end(), c.codes.begin(), c.codes.end());
    EXPECT_EQ(codesOf(evidence), expected) << c.name;
    EXPECT_EQ(verdict, c.verdict) << c.name;
  }
}

TEST(StorageAccountingCoverageEvidence, FactsComeFromTheSnapshot) {
  const ScanCoverageSnapshot scan = snapshot([](Fields& f) {
    f.outcome = ScanCoverageOutcome::partial;
    // Five different numbers, so that two counts swapped on the way into the facts would be
    // noticed.
    counts(f, 5, 6, 7, 8, 9);
  });
  EXPECT_EQ(StorageAccountingScanCoverageFacts::make(Scope::subtree, &scan),
            (StorageAccountingScanCoverageFacts{Scope::subtree, ScanCoverageOutcome::partial, 5, 6, 7, 8, 9}));
  // Unknown values are left out of the JSON altogether instead of being written as null.
  EXPECT_EQ(StorageAccountingScanCoverageFacts::make(Scope::unknown, nullptr).toJson().dump(),
            R"({"scope":"unknown"})");
}

TEST(StorageAccountingCoverageEvidence, CountLinesReadNaturally) {
  using Evidence = StorageAccountingEvidence;
  struct Case {
    std::optional<std::int64_t> count;
    const char* label;
    bool zero;
    std::optional<Evidence> line;
  };
  // The function returns true only for a known zero, the one case that adds no line. The code is a
  // prefix chosen by the case plus the label with its blanks turned into underscores, so
  // "undescribed exclusion rule" gives "unknown_undescribed_exclusion_rule_count". The title says
  // "item" for 1 and "items" for 3, and the amount stays empty because a count is not a number of
  // bytes.
  const Case cases[] = {
      {0, "unreadable", true, std::nullopt},
      {1, "unreadable", false,
       Evidence{"nonzero_unreadable_count", Level::caution, "The scan reports 1 unreadable item",
                "This content may be represented in the unexplained remainder.", std::nullopt}},
      {3, "excluded", false,
       Evidence{"nonzero_excluded_count", Level::caution, "The scan reports 3 excluded items",
                "This content may be represented in the unexplained remainder.", std::nullopt}},
      {std::nullopt, "undescribed exclusion rule", false,
       Evidence{"unknown_undescribed_exclusion_rule_count", Level::caution,
                "The undescribed exclusion rule count is unknown",
                "Unknown scan evidence prevents a complete accounting result.", std::nullopt}},
      {-1, "excluded", false,
       Evidence{"invalid_excluded_count", Level::problem, "The excluded count is invalid",
                "A negative evidence count cannot establish scan completeness.", std::nullopt}},
  };
  for (const Case& c : cases) {
    std::vector<Evidence> evidence;
    EXPECT_EQ(StorageAccountingCalculator::appendCountEvidence(c.count, c.label, evidence), c.zero) << c.label;
    EXPECT_EQ(evidence, c.line ? std::vector<Evidence>{*c.line} : std::vector<Evidence>{}) << c.label;
  }
}

TEST(StorageAccountingCoverageEvidence, MountBoundaryLineCountsBoundaries) {
  // An empty title stands for no line at all. Unlike the other counts, an unknown or negative
  // number of mount boundaries is passed over in silence, as this line only informs.
  for (const auto& [count, title] : std::vector<std::pair<std::optional<std::int64_t>, std::string>>{
           {1, "The scan stopped at 1 mount boundary"},
           {2, "The scan stopped at 2 mount boundaries"},
           {0, ""},
           {-3, ""},
           {std::nullopt, ""}}) {
    std::vector<StorageAccountingEvidence> evidence;
    StorageAccountingCalculator::appendMountBoundaryEvidence(count, evidence);
    if (title.empty()) {
      EXPECT_TRUE(evidence.empty());
      continue;
    }
    // Checked before indexing, and fatal so that an empty list is not read.
    ASSERT_EQ(evidence.size(), 1U);
    EXPECT_EQ(evidence[0],
              (StorageAccountingEvidence{
                  "mount_boundary_count", Level::information, title,
                  "Those directories are on different filesystems and are outside the selected filesystem's scan "
                  "scope.",
                  std::nullopt}));
  }
}

TEST(StorageAccountingCoverageEvidence, OutcomeLinesCarryTheirLevels) {
  struct Case {
    ScanCoverageOutcome outcome;
    StorageAccountingEvidence line;
  };
  // Only a failed scan is a problem; a running or partial one is a caution. A complete outcome has
  // no line, which is why it is not listed.
  const Case cases[] = {
      {ScanCoverageOutcome::inProgress,
       {"scan_in_progress", Level::caution, "The scan is still in progress",
        "Scanned allocation and the unexplained remainder can still change.", std::nullopt}},
      {ScanCoverageOutcome::partial,
       {"scan_partial", Level::caution, "The scan has incomplete coverage",
        "Excluded or unreadable content can be part of the unexplained remainder.", std::nullopt}},
      {ScanCoverageOutcome::failed,
       {"scan_failed", Level::problem, "The scan failed", "The scanned allocation is not complete volume evidence.",
        std::nullopt}},
  };
  for (const Case& c : cases) {
    // Every other fact is clean, so the outcome's line must be the only one.
    StorageAccountingScanCoverageFacts facts = testing::cleanWholeVolumeScan();
    facts.outcome = c.outcome;
    std::vector<StorageAccountingEvidence> evidence;
    StorageAccountingCalculator::appendScanCoverageEvidence(facts, evidence);
    EXPECT_EQ(evidence, std::vector<StorageAccountingEvidence>{c.line}) << c.line.code;
  }
  // The detail speaks of "a subtree or unknown scan scope", yet the code is specific to the
  // subtree; an unknown scope gets "scan_scope_unknown".
  StorageAccountingScanCoverageFacts subtree = testing::cleanWholeVolumeScan();
  subtree.scope = Scope::subtree;
  std::vector<StorageAccountingEvidence> evidence;
  StorageAccountingCalculator::appendScanCoverageEvidence(subtree, evidence);
  EXPECT_EQ(evidence, (std::vector<StorageAccountingEvidence>{
                          {"scan_scope_subtree", Level::caution, "The scan does not cover the whole volume",
                           "A subtree or unknown scan scope cannot fully explain volume-level capacity.",
                           std::nullopt}}));
}

}  // namespace
}  // namespace quorrel
