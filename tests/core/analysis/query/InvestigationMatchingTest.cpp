/*
 * Checks how an investigation turns nodes into match records, tests them against predicates and
 * filters, and orders and limits the results. makeMatch builds a record from a path and a node;
 * predicateMatches and filterMatches decide whether it belongs, and precedes defines the order.
 * The accumulator keeps the first matches of that order up to a limit, so its results are compared
 * with a full sort by precedes. Arrival order and splitting the stream across several accumulators
 * must not change the outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/analysis/query/InvestigationMatchAccumulator.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "tests/core/analysis/AnalysisTestSupport.h"

namespace quorrel {
namespace {

using Evaluator = InvestigationQueryEvaluator;
using Predicate = InvestigationPredicate;
using testing::directoryNode;
using testing::indexFileNode;

InvestigationMatch match(const std::string& path, NodeKind kind = NodeKind::file, std::int64_t size = 0,
                         double modified = 0) {
  // With no slash in the path, rfind returns npos and adding 1 wraps to 0, so the whole path
  // becomes the name.
  const std::string name(std::string_view(path).substr(path.rfind('/') + 1));
  const IndexNode node(
      name, size,
      Timestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(modified))), kind,
      std::nullopt);
  return Evaluator::makeMatch(path, node);
}

Predicate text(InvestigationTextField field, InvestigationTextMatch how, std::string value,
               bool caseSensitive = false) {
  return {Predicate::Text{field, how, std::move(value), caseSensitive}};
}

TEST(InvestigationMatching, MatchRecordsCarryTheNodeAndThePathOfTheWalk) {
  const IndexNode node = directoryNode("Bundle.app", {indexFileNode("a", 5, 7)}, 1'700'000'000);
  // The size of 5 comes from the child, while the time is the directory's own. The extension is
  // empty because directories have none, whatever their name looks like.
  EXPECT_EQ(Evaluator::makeMatch("/root/Bundle.app", node),
            (InvestigationMatch{"/root/Bundle.app", "Bundle.app", NodeKind::directory, std::nullopt, 5, 1.7e9}));
  struct Case {
    std::string name;
    NodeKind kind;
    std::optional<std::string> extension;
  };
  // The text after the last dot counts, in lower case: Archive.TAR.GZ gives gz. A dot that is the
  // first or last character yields no extension, yet ..gz gives gz because its last dot is not the
  // first character. Lower-casing covers letters beyond ASCII, and a byte that is not valid UTF-8
  // becomes the replacement character.
  for (const Case& c :
       {Case{"Archive.TAR.GZ", NodeKind::file, "gz"}, Case{"Photo.JPG", NodeKind::symlink, "jpg"},
        Case{".hidden", NodeKind::file, std::nullopt}, Case{"trailing.", NodeKind::file, std::nullopt},
        Case{"plain", NodeKind::file, std::nullopt}, Case{"Bundle.app", NodeKind::directory, std::nullopt},
        Case{"..gz", NodeKind::file, "gz"}, Case{"caf\xE9.T\xC3\x89X", NodeKind::file, "t\xC3\xA9x"},
        Case{"x.\xFF", NodeKind::file, "\xEF\xBF\xBD"}}) {
    const IndexNode item(c.name, 1, Timestamp{}, c.kind, std::nullopt);
    EXPECT_EQ(Evaluator::fileExtension(item), c.extension) << c.name;
  }
}

TEST(InvestigationMatching, PredicatesTestOneMatch) {
  using enum InvestigationTextField;
  using enum InvestigationTextMatch;
  const InvestigationMatch readme = match("/scan/docs/README");
  const InvestigationMatch resume = match("/scan/docs/r\xC3\xA9sum\xC3\xA9.pdf");  // precomposed é
  // Here each accent is a separate combining character after a plain e, unlike the
  // single-character form above; the two spellings must compare as equal.
  const InvestigationMatch decomposed = match("/scan/docs/re\xCC\x81sume\xCC\x81.pdf");
  // A lone E9 byte followed by a dot is not valid UTF-8, so this name can only be matched through
  // its replacement character.
  const InvestigationMatch undecodable = match("/scan/caf\xE9.txt");
  const InvestigationMatch archive = match("/scan/Archive.TAR.GZ");
  const InvestigationMatch bundle = match("/scan/Bundle.app", NodeKind::directory, 2'000'000'000);
  // One byte below the lower bound used in the size cases, and exactly on both bounds in another.
  const InvestigationMatch small = match("/scan/small", NodeKind::file, 999'999'999);
  const double day = 86'400;
  // Handed to predicateMatches as the current time, so ages do not depend on the clock.
  const double reference = 1'000'000;
  const InvestigationMatch hourOld = match("/scan/h", NodeKind::file, 0, reference - 3'600);
  // An hour ahead of the reference makes the age negative: it passes an upper limit of one day but
  // fails a lower limit of one second.
  const InvestigationMatch future = match("/scan/f", NodeKind::file, 0, reference + 3'600);
  const InvestigationMatch weekOld = match("/scan/w", NodeKind::file, 0, reference - 7 * day);
  struct Case {
    Predicate predicate;
    InvestigationMatch subject;
    bool matches;
  };
  // Bounds on size, age and date include their end values, and a missing bound does not restrict:
  // exactly seven days old passes a range of seven to seven days, while a date limit one second
  // too early fails. An extension filter ignores case and one leading dot, so .GZ finds gz but
  // ..gz does not, and one fitting entry in the list is enough. Text matching ignores case unless
  // told otherwise but never ignores accents.
  for (const Case& c : {
           Case{text(name, equals, "readme"), readme, true},
           Case{text(name, equals, "readme", true), readme, false},
           Case{text(name, equals, "README", true), readme, true},
           Case{text(name, startsWith, "resume"), resume, false},  // accents count
           Case{text(name, startsWith, "R\xC3\x89SUM\xC3\x89"), resume, true},
           Case{text(name, equals, "r\xC3\xA9sum\xC3\xA9.pdf", true), decomposed, true},  // canonical equivalence
           Case{text(name, contains, "sume"), decomposed, false},  // would split é from its accent
           Case{text(path, startsWith, "/scan/"), readme, true},
           Case{text(path, startsWith, "/scan/"), match("/scan", NodeKind::directory), false},
           Case{text(path, endsWith, "docs/readme"), readme, true},
           Case{text(path, contains, "DOCS"), readme, true},
           Case{text(path, contains, "scan/docs/readme/"), readme, false},
           Case{text(name, contains, "caf"), undecodable, true},  // bytes read as their display form
           Case{text(name, equals, "caf\xEF\xBF\xBD.txt"), undecodable, true},
           Case{{Predicate::FileExtensions{{".GZ"}}}, archive, true},
           Case{{Predicate::FileExtensions{{"tar.gz", "gz"}}}, archive, true},
           Case{{Predicate::FileExtensions{{"..gz"}}}, archive, false},
           Case{{Predicate::FileExtensions{{"app"}}}, bundle, false},
           Case{{Predicate::NodeKinds{{NodeKind::symlink, NodeKind::directory}}}, bundle, true},
           Case{{Predicate::NodeKinds{{NodeKind::symlink}}}, readme, false},
           Case{{Predicate::Size{1'000'000'000, std::nullopt}}, bundle, true},
           Case{{Predicate::Size{1'000'000'000, std::nullopt}}, small, false},
           Case{{Predicate::Size{999'999'999, 999'999'999}}, small, true},
           Case{{Predicate::Size{}}, small, true},
           Case{{Predicate::ModifiedAge{std::nullopt, day}}, hourOld, true},
           Case{{Predicate::ModifiedAge{std::nullopt, day}}, future, true},
           Case{{Predicate::ModifiedAge{std::nullopt, day}}, weekOld, false},
           Case{{Predicate::ModifiedAge{7 * day, 7 * day}}, weekOld, true},
           Case{{Predicate::ModifiedAge{1.0, std::nullopt}}, future, false},
           Case{{Predicate::ModifiedDate{reference - 3'600, reference}}, hourOld, true},
           Case{{Predicate::ModifiedDate{std::nullopt, reference - 3'601}}, hourOld, false},
       }) {
    EXPECT_EQ(Evaluator::predicateMatches(c.predicate, c.subject, reference), c.matches)
        << c.predicate.toJson().dump() << " on " << c.subject.toJson().dump();
  }
}

TEST(InvestigationMatching, FiltersCombinePredicates) {
  const auto yes = InvestigationFilter::matching({Predicate::NodeKinds{{NodeKind::file}}});
  const auto no = InvestigationFilter::matching({Predicate::NodeKinds{{NodeKind::directory}}});
  const InvestigationMatch file = match("/a");
  struct Case {
    InvestigationFilter filter;
    bool matches;
  };
  // An empty all accepts everything and an empty any accepts nothing. The filters look at node
  // kinds alone, so the empty Timestamp passed as the current time has no effect.
  for (const Case& c : {Case{InvestigationFilter::all({}), true}, Case{InvestigationFilter::any({}), false},
                        Case{InvestigationFilter::all({yes, no}), false},
                        Case{InvestigationFilter::any({no, yes}), true}, Case{InvestigationFilter::negating(no), true},
                        Case{InvestigationFilter::negating(InvestigationFilter::any({no, yes})), false}}) {
    EXPECT_EQ(Evaluator::filterMatches(c.filter, file, Timestamp{}), c.matches) << c.filter.toJson().dump();
  }
}

std::vector<std::string> pathsInOrder(std::vector<InvestigationMatch> matches,
                                      const std::vector<InvestigationSortDescriptor>& sort) {
  // std::ranges::sort does not preserve the order of equal elements, so the expected lists hold
  // only if precedes settles ties between different paths itself.
  std::ranges::sort(matches, [&](const auto& a, const auto& b) { return Evaluator::precedes(a, b, sort); });
  std::vector<std::string> paths;
  for (const auto& m : matches) {
    paths.push_back(m.path);
  }
  return paths;
}

TEST(InvestigationMatching, ResultOrderIsTotal) {
  using enum InvestigationSortField;
  using enum InvestigationSortDirection;
  const std::vector<InvestigationMatch> siblings{match("/r/b"), match("/r/A"), match("/r/a")};
  EXPECT_EQ(pathsInOrder(siblings, {{name, ascending}}), (std::vector<std::string>{"/r/A", "/r/a", "/r/b"}));
  // Ignoring case, A and a are the same name. Descending order moves b to the front but does not
  // reverse that tie, so /r/A still precedes /r/a.
  EXPECT_EQ(pathsInOrder(siblings, {{name, descending}}), (std::vector<std::string>{"/r/b", "/r/A", "/r/a"}));
  EXPECT_EQ(pathsInOrder(siblings, {}), (std::vector<std::string>{"/r/A", "/r/a", "/r/b"}));

  const std::vector<InvestigationMatch> mixed{match("/r/z.txt"), match("/r/noext"),
                                              match("/r/dir", NodeKind::directory),
                                              match("/r/link.A", NodeKind::symlink), match("/r/b.TXT")};
  // Entries without an extension come first. TXT and txt count as equal, so the path places
  // /r/b.TXT before /r/z.txt.
  EXPECT_EQ(pathsInOrder(mixed, {{fileExtension, ascending}}),
            (std::vector<std::string>{"/r/dir", "/r/noext", "/r/link.A", "/r/b.TXT", "/r/z.txt"}));
  // Directories come first, then files, then symlinks, with the three files ordered by path.
  EXPECT_EQ(pathsInOrder(mixed, {{nodeKind, ascending}}),
            (std::vector<std::string>{"/r/dir", "/r/b.TXT", "/r/noext", "/r/z.txt", "/r/link.A"}));

  const std::vector<InvestigationMatch> dated{match("/r/new", NodeKind::file, 1, 50),
                                              match("/r/old", NodeKind::file, 9, 10),
                                              match("/r/mid", NodeKind::file, 9, 20)};
  EXPECT_EQ(pathsInOrder(dated, {{modifiedAt, ascending}}), (std::vector<std::string>{"/r/old", "/r/mid", "/r/new"}));
  // Two files share size 9, so the second key decides: mid at 20 is newer than old at 10. The file
  // of size 1 comes last despite being the newest.
  EXPECT_EQ(pathsInOrder(dated, {{sizeBytes, descending}, {modifiedAt, descending}}),
            (std::vector<std::string>{"/r/mid", "/r/old", "/r/new"}));
  EXPECT_EQ(pathsInOrder(dated, {{sizeBytes, ascending}, {path, descending}}),
            (std::vector<std::string>{"/r/new", "/r/old", "/r/mid"}));
}

TEST(InvestigationMatching, TheCollectorKeepsTheFirstOfTheWholeOrderWhateverTheArrivalOrder) {
  // Holds one default descriptor, which ranks by size with the largest first, as the checks
  // further down show.
  const std::vector<InvestigationSortDescriptor> bySize{{}};
  std::vector<InvestigationMatch> all;
  for (int index = 0; index < 10; ++index) {
    // The sizes run 0, 3, 2, 1 and repeat, so f1, f5 and f9 share the largest size and fill the
    // three places.
    all.push_back(match("/r/f" + std::to_string(index), NodeKind::file, (index * 7) % 4));
  }
  std::vector<InvestigationMatch> expected = all;
  std::ranges::sort(expected, [&](const auto& a, const auto& b) { return Evaluator::precedes(a, b, bySize); });
  expected.resize(3);
  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    std::ranges::shuffle(all, random);
    InvestigationMatchAccumulator collector(3, bySize);
    for (const InvestigationMatch& m : all) {
      collector.insert(m);
    }
    EXPECT_EQ(collector.sortedMatches(), expected);
    // Parts of the stream taken apart, then absorbed into one, keep the same.
    std::vector<InvestigationMatchAccumulator> parts(3, InvestigationMatchAccumulator(3, bySize));
    for (std::size_t index = 0; index < all.size(); ++index) {
      // The divisor cycles through 1, 2 and 3 with the rounds, so some rounds leave parts empty
      // and absorbing an empty part is covered too.
      parts[index % (round % 3 + 1)].insert(all[index]);
    }
    for (std::size_t part = 1; part < parts.size(); ++part) {
      parts.front().absorb(std::move(parts[part]));
    }
    EXPECT_EQ(parts.front().sortedMatches(), expected);
  }

  InvestigationMatchAccumulator two(2, bySize);
  for (const auto& [path, size] :
       std::vector<std::pair<std::string, int>>{{"/r/e", 5}, {"/r/d", 9}, {"/r/c", 1}, {"/r/b", 9}, {"/r/a", 7}}) {
    // The first two arrivals fill the collector. Size 1 is turned away, /r/b with 9 pushes out
    // /r/e with 5, and 7 is then too small, which leaves the two files of size 9.
    two.insert(match(path, NodeKind::file, size));
  }
  EXPECT_EQ(pathsInOrder(two.sortedMatches(), bySize), (std::vector<std::string>{"/r/b", "/r/d"}));
  // pathsInOrder sorts again, so this line checks that sortedMatches itself puts the tied pair in
  // path order.
  EXPECT_EQ(two.sortedMatches()[0].path, "/r/b");

  // Judged on the first key alone, without name or path, only when full and only for what is
  // surely dropped.
  InvestigationMatchView nameless;
  nameless.sizeBytes = 8;
  // Both kept matches have size 9, so 8 cannot get in whatever its path is.
  EXPECT_TRUE(two.dropsByFirstKey(nameless));
  nameless.sizeBytes = 9;
  // A tie on size could still be won by path, which the view lacks, so it must not be dropped yet.
  EXPECT_FALSE(two.dropsByFirstKey(nameless));
  InvestigationMatchAccumulator roomy(3, bySize);
  roomy.insert(match("/r/x", NodeKind::file, 100));
  nameless.sizeBytes = 1;
  // One of three places is taken, so even a far smaller file still fits.
  EXPECT_FALSE(roomy.dropsByFirstKey(nameless));
  InvestigationMatchAccumulator byName(1, {{InvestigationSortField::name, InvestigationSortDirection::ascending}});
  byName.insert(match("/r/a"));
  // The first key is the name, which this view does not carry, so nothing can be ruled out.
  EXPECT_FALSE(byName.dropsByFirstKey(nameless));
  InvestigationMatchAccumulator oldest(1,
                                       {{InvestigationSortField::modifiedAt, InvestigationSortDirection::ascending}});
  oldest.insert(match("/r/a", NodeKind::file, 0, 50));
  nameless.modifiedAtUnixSeconds = 51;
  // With the oldest first, 51 is later than the kept 50 and can be dropped without knowing its
  // path.
  EXPECT_TRUE(oldest.dropsByFirstKey(nameless));
}

// The collector ranks its kept matches by their paths' folded forms; the order must be the one
// the evaluator gives, for paths that fold, compose, tie but for case or are not UTF-8.
TEST(InvestigationMatching, TheCollectorOrdersFoldedPathsAsTheEvaluatorDoes) {
  // Several entries differ as bytes but fold to the same text: the sharp s becomes ss, the
  // accented forms of cafe agree, and the Kelvin sign becomes k. Some literals are split because a
  // hex escape would otherwise take the following letters, such as e or bad, as more digits.
  const std::vector<std::string> paths{"/r/STRASSE", "/r/stra\xC3\x9F" "e", "/r/Strasse", "/r/cafe\xCC\x81",
                                       "/r/caf\xC3\xA9",  "/r/CAF\xC3\x89",       "/r/\xE2\x84\xAA" "ey",
                                       "/r/key",     "/r/\xFF" "bad",            "/r/\xE3\x83\x87" "ータ",
                                       "/r/a",       "/r/a/b"};
  // The matches all have the same size, so under the default descriptor the tie-break alone sets
  // the order; the second sort makes the path the key, reversed.
  for (const auto& sort : std::vector<std::vector<InvestigationSortDescriptor>>{
           {{}}, {{InvestigationSortField::path, InvestigationSortDirection::descending}}}) {
    std::vector<InvestigationMatch> all;
    for (const std::string& path : paths) {
      all.push_back(match(path));
    }
    std::vector<InvestigationMatch> expected = all;
    std::ranges::sort(expected, [&](const auto& a, const auto& b) { return Evaluator::precedes(a, b, sort); });
    std::mt19937 random(7);
    std::ranges::shuffle(all, random);
    // The limit equals the number of matches, so nothing is dropped and the comparison covers the
    // complete order.
    InvestigationMatchAccumulator collector(static_cast<std::int64_t>(all.size()), sort);
    for (const InvestigationMatch& m : all) {
      collector.insert(m);
    }
    EXPECT_EQ(collector.sortedMatches(), expected);
  }
}

}  // namespace
}  // namespace quorrel
