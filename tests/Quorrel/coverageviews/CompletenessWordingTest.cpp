/*
 * Pins the texts and chip looks that stand for completeness values, and the raw values that
 * surfaces parse from. The first test walks whole enumerations to find empty or shared texts, and
 * the others compare chosen values, joined lists and rejected inputs. The functions under test are
 * called directly with no state between calls, so the tests can run in any order.
 */
#include "Quorrel/coverageviews/CompletenessWording.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "Quorrel/coverageviews/SecondaryCompletenessSurface.h"

namespace quorrel {
namespace {

// Distinctness is checked through set sizes: a text used by two cases is stored once, so two
// reasons with the same title would leave 31 entries instead of 32. A new case in one of the
// counted enumerations needs its own text and a new number here.
TEST(CompletenessWordingTest, EveryCaseOfEveryEnumerationHasItsOwnText) {
  std::set<std::string_view> titles;
  std::set<std::string_view> clauses;
  for (CompletenessReason reason : allCases<CompletenessReason>()) {
    const std::string_view title = completenessReasonTitle(reason);
    const std::string_view clause = completenessReasonClause(reason);
    ASSERT_FALSE(title.empty()) << rawValue(reason);
    ASSERT_FALSE(clause.empty()) << rawValue(reason);
    titles.insert(title);
    clauses.insert(clause);
    // The two watch clauses start with a capital letter, and the clause of any other reason must
    // not.
    const bool watch = reason == CompletenessReason::watchDisabled || reason == CompletenessReason::watchDegraded;
    // The cast is needed because std::isupper is undefined for negative char values. It may return
    // any nonzero number for true, hence the comparison with 0 before matching it to a bool.
    EXPECT_EQ(std::isupper(static_cast<unsigned char>(clause.front())) != 0, watch) << clause;
  }
  EXPECT_EQ(titles.size(), 32u);
  EXPECT_EQ(clauses.size(), 32u);

  std::set<std::string_view> subjects;
  for (CompletenessSubject subject : allCases<CompletenessSubject>()) {
    subjects.insert(completenessSubjectName(subject));
  }
  EXPECT_EQ(subjects.size(), 10u);
  std::set<std::string_view> surfaces;
  for (SecondaryCompletenessSurface surface : allCases<SecondaryCompletenessSurface>()) {
    surfaces.insert(secondarySurfaceTitle(surface));
  }
  EXPECT_EQ(surfaces.size(), 8u);
  for (CompletenessState state : allCases<CompletenessState>()) {
    EXPECT_FALSE(completenessStateTitle(state).empty());
    // Only the symbols must differ between the two chip styles; tints are not compared.
    EXPECT_NE(primaryChipLook(state).symbol, secondaryChipLook(state).symbol);
  }
}

TEST(CompletenessWordingTest, SpotTextsAndScopeLabels) {
  EXPECT_EQ(completenessReasonTitle(CompletenessReason::mountBoundary),
            "A mounted filesystem boundary was not scanned");
  EXPECT_EQ(completenessReasonClause(CompletenessReason::watchDisabled), "Watch is disabled");
  EXPECT_EQ(completenessReasonClause(CompletenessReason::boundedFilterMembership),
            "the result is limited to the active filter");
  EXPECT_EQ(completenessSubjectName(CompletenessSubject::baselineComparability), "Starting scan comparison");
  EXPECT_EQ(completenessStateTitle(CompletenessState::estimated), "Estimated");
  EXPECT_EQ(completenessScopeLabel(CompletenessScope::wholeRoot), "Complete scan root");
  EXPECT_EQ(completenessScopeLabel(CompletenessScope::subtree), "Selected folder");
  EXPECT_EQ(completenessScopeLabel(CompletenessScope::boundedFilter), "Active filter");
  // An absent scope is a valid input with a label of its own.
  EXPECT_EQ(completenessScopeLabel(std::nullopt), "Not established");
  EXPECT_EQ(secondaryChipLook(CompletenessState::partial),
            (CompletenessChipLook{"exclamationmark.circle", CompletenessTint::orange}));
  EXPECT_EQ(primaryChipLook(CompletenessState::estimated),
            (CompletenessChipLook{"ruler.fill", CompletenessTint::purple}));
}

TEST(CompletenessWordingTest, JoinersKeepListOrderAndGiveNothingForNothing) {
  using R = CompletenessReason;
  // The joined texts must follow this order, since the joiners neither sort nor regroup. Reasons
  // are separated by semicolons, subjects by commas.
  const std::vector<R> three{R::capacityUnavailable, R::enumerationIncomplete, R::unreadable};
  EXPECT_EQ(reasonTitles(three),
            "Volume capacity is unavailable; Enumeration is incomplete; Some items could not be read");
  EXPECT_EQ(evidenceClauses(three),
            "the filesystem did not provide capacity information; the indexed population is incomplete; some paths "
            "could not be read");
  EXPECT_EQ(evidenceClauses({}), "");
  EXPECT_EQ(reasonTitles({}), "");
  using S = CompletenessSubject;
  // A repeated subject is repeated in the text, so a caller that wants each name once has to
  // remove duplicates first.
  EXPECT_EQ(subjectNames(std::vector<S>{S::optionalMetadata, S::treePathEnumeration, S::optionalMetadata}),
            "Metadata, Tree enumeration, Metadata");
  EXPECT_EQ(subjectNames(std::vector<S>{}), "");
}

TEST(CompletenessWordingTest, SurfacesParseOnlyTheirExactRawValues) {
  for (SecondaryCompletenessSurface surface : allCases<SecondaryCompletenessSurface>()) {
    EXPECT_EQ(fromRawValue<SecondaryCompletenessSurface>(rawValue(surface)), surface);
  }
  EXPECT_EQ(fromRawValue<SecondaryCompletenessSurface>("age-size"), SecondaryCompletenessSurface::ageSize);
  // Parsing does no case folding, separator mapping or trimming: each of these is near a real
  // value or empty, and gives nullopt.
  for (std::string_view bad : {"Age-Size", "age_size", "", "coverage "}) {
    EXPECT_EQ(fromRawValue<SecondaryCompletenessSurface>(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(secondarySurfaceTitle(SecondaryCompletenessSurface::ageSize), "Age & Size");
}

}  // namespace
}  // namespace quorrel
