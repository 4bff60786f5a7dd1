/*
 * Runs InvestigationQueryEvaluator over small fixed trees and compares counts, errors and the
 * exact order of paths with answers written by hand. The helpers subtree and selection build
 * queries that differ from the default in scope alone, run evaluates them at a fixed time, and
 * pathsOf reduces a result to its ordered paths. Many tests pass a temporary tree, so the result
 * is read after the tree is gone and must not depend on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "tests/core/analysis/AnalysisTestSupport.h"

namespace quorrel {
namespace {

using Evaluator = InvestigationQueryEvaluator;
using Error = InvestigationQueryExecutionError;
using testing::directoryNode;
using testing::indexFileNode;
using testing::symlinkNode;

const std::function<bool()> kQueryNeverCancelled = [] { return false; };

// /scan/root: docs/{a.txt 10, b.TXT 20, deep/{c 5}}, link, e.jpg 30
IndexNode sampleTree() {
  // Eight nodes in all. docs adds up to 35 bytes (10 + 20 + 5), which puts it ahead of e.jpg with
  // 30 when results go by size; changing a size here changes the expected orders below.
  return directoryNode(
      "/scan/root",
      {directoryNode("docs", {indexFileNode("a.txt", 10), indexFileNode("b.TXT", 20), directoryNode("deep", {indexFileNode("c", 5)})}),
       symlinkNode("link"), indexFileNode("e.jpg", 30)});
}

std::expected<InvestigationQueryResult, Error> run(const InvestigationQuery& query, const IndexNode& root,
                                                   const std::string& rootPath = "/scan/root",
                                                   const std::function<bool()>& isCancelled = kQueryNeverCancelled,
                                                   std::int64_t interval = 256) {
  // The clock is a constant, so no expectation depends on when the test runs. The defaults never
  // cancel and keep an interval of 256, which the cancellation test overrides.
  return Evaluator::evaluate(query, root, rootPath, testing::atSeconds(2'000), interval, isCancelled);
}

std::vector<std::string> pathsOf(const InvestigationQueryResult& result) {
  std::vector<std::string> paths;
  for (const InvestigationMatch& match : result.matches) {
    paths.push_back(match.path);
  }
  return paths;
}

InvestigationQuery subtree(std::string path) {
  InvestigationQuery query;
  query.scope = {InvestigationScope::CurrentSubtree{std::move(path)}};
  return query;
}

InvestigationQuery selection(std::vector<std::string> paths) {
  InvestigationQuery query;
  query.scope = {InvestigationScope::CurrentVisualizationSelection{std::move(paths)}};
  return query;
}

TEST(InvestigationQueryEvaluator, WalksEveryNodeOnceAndKeepsTheBest) {
  const IndexNode root = directoryNode("/d", {indexFileNode("x", 1), indexFileNode("y", 2)});
  const auto result = run(InvestigationQuery{}, root, "/d");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->visitedNodes, 3);
  EXPECT_EQ(result->totalMatched, 3);
  EXPECT_FALSE(result->truncated);
  // The default order is largest first. The directory counts the sizes of its children, 1 + 2 = 3,
  // so it comes before y with 2 and x with 1.
  EXPECT_EQ(pathsOf(*result), (std::vector<std::string>{"/d", "/d/y", "/d/x"}));
  EXPECT_EQ(result->matches.front().sizeBytes, 3);

  InvestigationQuery one;
  one.maximumResults = 1;
  const auto truncated = run(one, sampleTree());
  ASSERT_TRUE(truncated);
  // The limit cuts the list of matches but not the count: all eight nodes are still counted while
  // one is kept.
  EXPECT_EQ(truncated->totalMatched, 8);
  EXPECT_TRUE(truncated->truncated);
  EXPECT_EQ(pathsOf(*truncated), (std::vector<std::string>{"/scan/root"}));
  InvestigationQuery eight;
  eight.maximumResults = 8;
  // Reaching the limit exactly is not truncation: eight matches with room for eight leave nothing
  // out.
  EXPECT_FALSE(run(eight, sampleTree())->truncated);
}

TEST(InvestigationQueryEvaluator, FiltersApplyToEachNodeOnItsOwn) {
  InvestigationQuery query;
  // Excluding docs removes that one node and does not prune what lies below it. Of the eight
  // visited nodes, the root, link and e.jpg fail the include prefix, docs passes it but is
  // excluded by its caseless name, and the other four remain.
  query.exclude = InvestigationFilter::matching(
      {InvestigationPredicate::Text{InvestigationTextField::name, InvestigationTextMatch::equals, "DOCS", false}});
  query.include = InvestigationFilter::matching({InvestigationPredicate::Text{
      InvestigationTextField::path, InvestigationTextMatch::startsWith, "/scan/root/docs", false}});
  const auto result = run(query, sampleTree());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->visitedNodes, 8);
  EXPECT_EQ(pathsOf(*result), (std::vector<std::string>{"/scan/root/docs/b.TXT", "/scan/root/docs/a.txt",
                                                        "/scan/root/docs/deep", "/scan/root/docs/deep/c"}));
}

TEST(InvestigationQueryEvaluator, BuildsChildPathsWithOneSlash) {
  // A root path that already ends in a slash must not gain a second one, or usr would come out as
  // "//usr".
  const IndexNode root = directoryNode("/", {directoryNode("usr", {indexFileNode("bin", 1)})});
  EXPECT_EQ(pathsOf(*run(InvestigationQuery{}, root, "/")), (std::vector<std::string>{"/", "/usr", "/usr/bin"}));
  // A scope written with a trailing slash is reported as written, yet its children still get a
  // single slash: "/usr/" and "/usr/bin".
  EXPECT_EQ(pathsOf(*run(subtree("/usr/"), root, "/")), (std::vector<std::string>{"/usr/", "/usr/bin"}));
  // Row 0 is docs itself, so row 1 is its largest child, b.TXT with 20 bytes.
  EXPECT_EQ(pathsOf(*run(subtree("/scan/root/docs/"), sampleTree()))[1], "/scan/root/docs/b.TXT");
}

TEST(InvestigationQueryEvaluator, ResolvesScopesInsideTheSnapshotOnly) {
  // An absent error means the query must succeed. An empty path list in such a case leaves order
  // and count unchecked; otherwise the list gives the exact order, and its length the number of
  // visited nodes.
  struct Case {
    InvestigationQuery query;
    std::optional<Error::Code> error;
    std::vector<std::string> paths;
  };
  for (const Case& c : {
           // The failing cases separate two errors. A path that is not below the root by whole
           // components is outside the snapshot, so "/scan/root2" is outside although it begins
           // with the same characters. A path below the root that leads to no node is not found,
           // which includes going on past a file.
           Case{subtree("/scan/root"),
                std::nullopt,
                {"/scan/root", "/scan/root/docs", "/scan/root/e.jpg", "/scan/root/docs/b.TXT", "/scan/root/docs/a.txt",
                 "/scan/root/docs/deep", "/scan/root/docs/deep/c", "/scan/root/link"}},
           Case{subtree("/scan/root/"), std::nullopt, {}},  // the root again, under the path as written
           Case{subtree("/scan/root/docs/deep"), std::nullopt, {"/scan/root/docs/deep", "/scan/root/docs/deep/c"}},
           Case{subtree("/scan/root2"), Error::Code::scopePathOutsideSnapshot, {}},
           Case{subtree("/other/volume"), Error::Code::scopePathOutsideSnapshot, {}},
           Case{subtree("scan/root/docs"), Error::Code::scopePathOutsideSnapshot, {}},
           Case{subtree("/scan/root/missing"), Error::Code::scopePathNotFound, {}},
           Case{subtree("/scan/root/e.jpg/inside"), Error::Code::scopePathNotFound, {}},
           Case{subtree("/scan/root/Docs"), Error::Code::scopePathNotFound, {}},  // names are exact bytes
           Case{selection({"/scan/root/docs/deep/c", "/scan/root/docs", "/scan/root/e.jpg"}),
                std::nullopt,
                {"/scan/root/docs", "/scan/root/e.jpg", "/scan/root/docs/b.TXT", "/scan/root/docs/a.txt",
                 "/scan/root/docs/deep", "/scan/root/docs/deep/c"}},
           // The first path in component order decides, valid paths after it or not.
           Case{selection({"/scan/root/docs/a.txt", "/elsewhere/x/y/z"}), Error::Code::scopePathOutsideSnapshot, {}},
           Case{selection({"/zzz/a/b/c", "/scan/root/nope"}), Error::Code::scopePathNotFound, {}},
           Case{selection({"/scan/root/docs/missing/x", "/elsewhere"}), Error::Code::scopePathOutsideSnapshot, {}},
       }) {
    const auto result = run(c.query, sampleTree());
    const std::string scope = c.query.scope.toJson().dump();
    if (c.error) {
      ASSERT_FALSE(result) << scope;
      EXPECT_EQ(result.error().code, *c.error) << scope;
      EXPECT_EQ(result.error().field, "scope");
      EXPECT_TRUE(result.error().validationErrors.empty());
    } else {
      ASSERT_TRUE(result) << scope << ": " << result.error().message;
      if (!c.paths.empty()) {
        EXPECT_EQ(pathsOf(*result), c.paths) << scope;
        EXPECT_EQ(result->visitedNodes, static_cast<std::int64_t>(c.paths.size())) << scope;
      }
    }
  }
  // Overlapping starts must not visit a node twice: the root already covers docs and link, so the
  // count stays at eight.
  const auto whole = run(selection({"/scan/root/docs", "/scan/root", "/scan/root/link"}), sampleTree());
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->visitedNodes, 8);
  EXPECT_EQ(pathsOf(*run(subtree("/scan/root/"), sampleTree()))[0], "/scan/root/");
}

TEST(InvestigationQueryEvaluator, RefusesAnInvalidQueryBeforeAnythingElse) {
  // Several things are wrong at once, to show which is reported. The scope lies outside the
  // snapshot and the callback would cancel at its first call, but validation comes first: the zero
  // limit and the empty any filter give two errors, and the callback is never asked.
  InvestigationQuery query = subtree("/nowhere");
  query.maximumResults = 0;
  query.include = InvestigationFilter::any({});
  int asked = 0;
  const auto result = run(query, sampleTree(), "/scan/root", [&] { return ++asked > 0; });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, Error::Code::invalidQuery);
  EXPECT_EQ(result.error().field, std::nullopt);
  EXPECT_EQ(result.error().validationErrors.size(), 2U);
  EXPECT_EQ(asked, 0);
}

TEST(InvestigationQueryEvaluator, CancellationIsAskedBeforeTheScopeAndEveryIntervalNodes) {
  // The scope would fail too, so getting the cancelled error shows that the callback is asked
  // before the scope is resolved.
  const auto cancelledFromTheStart = run(subtree("/nowhere"), sampleTree(), "/scan/root", [] { return true; });
  ASSERT_FALSE(cancelledFromTheStart);
  EXPECT_EQ(cancelledFromTheStart.error(), Error::cancelled());

  IndexNode wide = directoryNode("/w");
  // With the directory itself this makes 601 nodes. At an interval of 256 the callback is asked
  // once at the start and again at nodes 256 and 512, three calls in all.
  for (int index = 0; index < 600; ++index) {
    wide.addChild(indexFileNode("f" + std::to_string(index), index));
  }
  struct Case {
    std::int64_t interval;
    int answersFalse;  // the test answers true from this call on
    int expectedCalls;
    bool cancelled;
  };
  // An interval of 1 gives one call at the start plus 601, so 602. Zero and negative intervals
  // behave like 1: with -5 and ten false answers, the eleventh call already cancels.
  for (const Case& c : {Case{256, 1, 2, true}, Case{256, 3, 3, false}, Case{256, 2, 3, true}, Case{1, 1000, 602, false},
                        Case{0, 1000, 602, false}, Case{-5, 10, 11, true}}) {
    int calls = 0;
    const auto result = run(
        InvestigationQuery{}, wide, "/w", [&] { return ++calls > c.answersFalse; }, c.interval);
    EXPECT_EQ(!result, c.cancelled) << c.interval << "/" << c.answersFalse;
    EXPECT_EQ(calls, c.expectedCalls) << c.interval << "/" << c.answersFalse;
    if (!result) {
      EXPECT_EQ(result.error().code, Error::Code::cancelled);
    }
  }
}

// Names whose caseless order differs from their byte order: "a" and the siblings that extend it
// with a character before "/", case pairs (the folders' contents interleave), a Kelvin sign that
// folds to "k", and an accented capital. Only "B" has a size.
IndexNode caselessOrderTree() {
  // Space, "-" and "." sort before "/", so "a b", "A-c" and "a.txt" belong between "a" and its
  // child "a/z". Listing a folder's contents straight after the folder would therefore give the
  // wrong order.
  return directoryNode("/r", {directoryNode("a", {indexFileNode("z", 0)}), indexFileNode("a b", 0),
                              indexFileNode("a.txt", 0), indexFileNode("A-c", 0), indexFileNode("B", 3),
                              indexFileNode("b", 0), directoryNode("Data", {indexFileNode("y", 0)}),
                              directoryNode("data", {indexFileNode("x", 0), indexFileNode("Z", 0)}),
                              indexFileNode("\xE2\x84\xAA" "a", 0), indexFileNode("kz", 0),
                              indexFileNode("\xC3\x89z", 0), indexFileNode("\xC3\xA9" "a", 0)});
}

TEST(InvestigationQueryEvaluator, OrdersTiesByCaselessPathWhateverTheLimit) {
  // The root and B both have 3 bytes and lead, the root first because its path is shorter. The
  // other fifteen nodes have size 0, so their order comes from the path tie-break alone.
  const std::vector<std::string> bySize{"/r",       "/r/B",       "/r/a",      "/r/a b",         "/r/A-c",
                                        "/r/a.txt", "/r/a/z",     "/r/b",      "/r/Data",        "/r/data",
                                        "/r/data/x", "/r/Data/y", "/r/data/Z", "/r/\xE2\x84\xAA" "a", "/r/kz",
                                        "/r/\xC3\xA9" "a", "/r/\xC3\x89z"};
  // Caselessly equal paths keep their byte order whichever way the paths are sorted.
  const std::vector<std::string> byPathDescending{
      "/r/\xC3\x89z", "/r/\xC3\xA9" "a", "/r/kz",  "/r/\xE2\x84\xAA" "a", "/r/data/Z", "/r/Data/y",
      "/r/data/x",    "/r/Data",         "/r/data", "/r/B",                 "/r/b",      "/r/a/z",
      "/r/a.txt",     "/r/A-c",          "/r/a b",  "/r/a",                 "/r"};
  const InvestigationSortDescriptor pathDescending{InvestigationSortField::path,
                                                   InvestigationSortDirection::descending};
  struct Case {
    InvestigationQuery query;
    std::vector<std::string> expected;
  };
  std::vector<Case> cases;
  for (const std::int64_t limit : {1, 4, 9, 1000}) {
    InvestigationQuery largest;
    largest.maximumResults = limit;
    InvestigationQuery byPath = largest;
    byPath.sort = {pathDescending};
    // Each limit must give the beginning of the same full order, so a result cut short keeps the
    // same nodes a full sort would put first. The 17 is the number of nodes in the tree and stops
    // the copy at the end when the limit is 1000.
    const auto first = [limit](const std::vector<std::string>& all) {
      return std::vector<std::string>(all.begin(), all.begin() + std::min<std::int64_t>(limit, 17));
    };
    cases.push_back({largest, first(bySize)});
    cases.push_back({byPath, first(byPathDescending)});
  }
  // Several starts: apart, and two whose paths are caselessly equal.
  cases.push_back({selection({"/r/kz", "/r/data", "/r/a"}),
                   {"/r/a", "/r/a/z", "/r/data", "/r/data/x", "/r/data/Z", "/r/kz"}});
  // Data and data tie caselessly, so their byte order puts Data first, while their contents mix as
  // x, y, Z. Finishing one start before the next would not give this order.
  cases.push_back({selection({"/r/data", "/r/a", "/r/Data"}),
                   {"/r/a", "/r/a/z", "/r/Data", "/r/data", "/r/data/x", "/r/Data/y", "/r/data/Z"}});
  const IndexNode root = caselessOrderTree();
  for (const Case& each : cases) {
    const auto result = run(each.query, root, "/r");
    ASSERT_TRUE(result);
    EXPECT_EQ(pathsOf(*result), each.expected) << each.query.maximumResults;
  }
}

TEST(InvestigationQueryEvaluator, NamesThatAreNotUTF8KeepTheirBytes) {
  const IndexNode root = directoryNode("/r", {indexFileNode("caf\xE9.TXT", 4), indexFileNode("cafe.txt", 4)});
  InvestigationQuery query;
  // For matching, the invalid byte E9 takes the form of the replacement character, EF BF BD in
  // UTF-8, so this prefix finds the first file and not cafe.txt. The reported path and name still
  // hold the raw byte.
  query.include = InvestigationFilter::matching({InvestigationPredicate::Text{
      InvestigationTextField::name, InvestigationTextMatch::startsWith, "CAF\xEF\xBF\xBD", false}});
  const auto result = run(query, root, "/r");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->matches.size(), 1U);
  EXPECT_EQ(result->matches[0].path, "/r/caf\xE9.TXT");
  EXPECT_EQ(result->matches[0].name, "caf\xE9.TXT");
  EXPECT_EQ(result->matches[0].fileExtension, "txt");
}

}  // namespace
}  // namespace quorrel
