// Random queries over random snapshots, checked against a brute-force answer: every node listed
// by a plain recursive walk, tested by a separate plain model of the filters, sorted in full by a
// separate model of the result order and cut at the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "core/coverage/DescendantPath.h"
#include "platform/fs/FilePath.h"
#include "platform/json/JsonText.h"
#include "platform/text/UnicodeText.h"
#include "tests/core/analysis/AnalysisTestSupport.h"

namespace quorrel {
namespace {

using Predicate = InvestigationPredicate;

// Modification times are drawn from 0 up to 1,999,999, so this point in the middle leaves about
// half the nodes dated after the reference time, where the age has to be held at zero.
constexpr double kPropertyReferenceTime = 1'000'000;
const std::string kRootPath = "/vol/scan";

// The match is filled in by the evaluator's own makeMatch, so the model does not work out those
// fields for itself. The separate path keeps the listed form when a copy of the match gets another
// spelling of it.
struct Entry {
  std::string path;
  InvestigationMatch match;
};

// One generator feeds both the tree and the queries, so a query depends on the seed and on each
// draw made before it. Adding, removing or reordering a roll changes the cases that follow.
class RandomSnapshot {
 public:
  explicit RandomSnapshot(unsigned seed) : random_(seed) {
    root_ = makeDirectory(kRootPath, 0);
    // Listing has to wait until the tree is complete, since directories are copied into their
    // parents as they are built.
    list(root_, kRootPath);
  }

  const IndexNode& root() const { return root_; }
  const std::vector<Entry>& entries() const { return entries_; }

  // Gives 0 to below - 1, so below must be at least 1.
  int roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }
  // The values must not be empty. The reference points into the vector passed in; with a temporary
  // vector it lasts only to the end of the full expression, so callers copy the value at once.
  template <typename T>
  const T& pick(const std::vector<T>& values) {
    return values[static_cast<std::size_t>(roll(static_cast<int>(values.size())))];
  }

  InvestigationQuery randomQuery() {
    InvestigationQuery query;
    query.maximumResults = pick(std::vector<std::int64_t>{1, 2, 7, 30, 1000});
    // The default sort is dropped, so zero to two descriptors remain. With none, order rests
    // entirely on the path tie-break.
    query.sort.clear();
    for (int count = roll(3); count > 0; --count) {
      // The casts need the enumerators to be numbered from zero without gaps. The same field may
      // be drawn twice, and the second one then never decides anything.
      query.sort.push_back(
          {static_cast<InvestigationSortField>(roll(6)), static_cast<InvestigationSortDirection>(roll(2))});
    }
    if (roll(2) == 0) {
      query.include = randomFilter(0);
    }
    if (roll(3) == 0) {
      query.exclude = randomFilter(0);
    }
    // The root is a directory and is always listed, so there is at least one subtree to pick.
    std::vector<std::string> directories;
    for (const Entry& entry : entries_) {
      if (entry.match.nodeKind == NodeKind::directory) {
        directories.push_back(entry.path);
      }
    }
    switch (roll(3)) {
      case 0:
        break;
      case 1:
        // Half of the subtree scopes get a trailing slash, which changes the path under which the
        // start is reported.
        query.scope = {InvestigationScope::CurrentSubtree{pick(directories) + (roll(2) == 0 ? "/" : "")}};
        break;
      default: {
        std::vector<std::string> paths;
        // One to four draws, with repeats dropped, so the selection is never empty. A path and one
        // of its ancestors may both remain, which tests overlapping starts.
        for (int count = 1 + roll(4); count > 0; --count) {
          const std::string& path = pick(entries_).path;
          if (std::ranges::find(paths, path) == paths.end()) {
            paths.push_back(path);
          }
        }
        query.scope = {InvestigationScope::CurrentVisualizationSelection{paths}};
      }
    }
    return query;
  }

 private:
  IndexNode makeDirectory(const std::string& name, int depth) {
    // Names that differ in case alone, a name that is not UTF-8, accented letters and several dots
    // make ties and odd extensions common.
    static const std::vector<std::string> kNames{"a",
                                                 "A",
                                                 "b.TXT",
                                                 "b.txt",
                                                 "photo.jpg",
                                                 "Photo.JPG",
                                                 "r\xC3\xA9sum\xC3\xA9.pdf",
                                                 "R\xC3\x89SUM\xC3\x89.PDF",
                                                 "caf\xE9",
                                                 "x.tar.gz",
                                                 ".hidden",
                                                 "data",
                                                 "Data"};
    IndexNode directory(name, 0, testing::atSeconds(roll(2'000'000)), NodeKind::directory, std::nullopt);
    // Up to eight children above depth 4 and up to three at it. The kind roll below cannot give 3
    // at depth 4, so no directory goes deeper and the recursion ends.
    for (int count = roll(depth < 4 ? 9 : 4); count > 0; --count) {
      const std::string childName = pick(kNames) + (roll(3) == 0 ? std::to_string(roll(3)) : "");
      // A name already taken is skipped, not redrawn, so a directory may end up with fewer
      // children than rolled. Paths stay unique, which the final tie-break in modelPrecedes needs.
      if (directory.children().find(childName).has_value()) {
        continue;
      }
      const std::int64_t modified = roll(2'000'000);
      switch (roll(depth < 4 ? 4 : 3)) {
        case 0:
          // Few distinct sizes mean many equal ones, so the later sort keys and the path tie-break
          // get used.
          directory.addChild(IndexNode(childName, pick(std::vector<std::int64_t>{0, 1, 5, 4096}),
                                       testing::atSeconds(modified), NodeKind::symlink, std::nullopt));
          break;
        case 3:
          directory.addChild(makeDirectory(childName, depth + 1));
          break;
        default:
          directory.addChild(IndexNode(childName, pick(std::vector<std::int64_t>{0, 1, 5, 4096, 1 << 20}),
                                       testing::atSeconds(modified), NodeKind::file, std::nullopt));
      }
    }
    return directory;
  }

  // Each directory is added before its children. bruteForce sorts what it keeps, so this order
  // does not reach the expected result.
  void list(IndexNodeView node, const std::string& path) {
    entries_.push_back({path, InvestigationQueryEvaluator::makeMatch(path, node)});
    for (const IndexNodeView child : node.children()) {
      list(child, path + "/" + std::string(child.name()));
    }
  }

  InvestigationFilter randomFilter(int depth) {
    // Choices 0 to 5 are plain predicates, 6 to 8 are all, any and not. At depth 2 the last three
    // are out of reach, so at most two combining levels nest.
    const int choice = roll(depth < 2 ? 9 : 6);
    if (choice >= 6) {
      std::vector<InvestigationFilter> children;
      // At least one child, because an empty any filter does not pass validation. A negation uses
      // the first child and drops the rest.
      for (int count = 1 + roll(3); count > 0; --count) {
        children.push_back(randomFilter(depth + 1));
      }
      return choice == 6   ? InvestigationFilter::all(children)
             : choice == 7 ? InvestigationFilter::any(children)
                           : InvestigationFilter::negating(children.front());
    }
    return InvestigationFilter::matching(randomPredicate(choice));
  }

  Predicate randomPredicate(int type) {
    switch (type) {
      case 0:
        // The value ending in EF BF BD is there for the name holding the lone byte E9, and
        // "/vol/scan/A" can match the path of "a" when case is ignored.
        return {
            Predicate::Text{static_cast<InvestigationTextField>(roll(2)), static_cast<InvestigationTextMatch>(roll(4)),
                            pick(std::vector<std::string>{"a", "photo", "TXT", "\xC3\xA9", "R\xC3\xA9SUM\xC3\xA9.pdf",
                                                          "/", "data/", "caf\xEF\xBF\xBD", "b.txt", "/vol/scan/A"}),
                            roll(3) == 0}};
      case 1:
        return {Predicate::NodeKinds{{static_cast<NodeKind>(roll(3)), static_cast<NodeKind>(roll(3))}}};
      case 2:
        return {Predicate::FileExtensions{{pick(std::vector<std::string>{".JPG", "gz", "txt", "pdf", "..gz"}),
                                           pick(std::vector<std::string>{"tar.gz", "Pdf", "x"})}}};
      case 3:
        // Each lower bound stays below 100,000, so the range is valid. The largest file size, 1 <<
        // 20 or 1,048,576, lies above every upper bound.
        return {roll(2) == 0 ? Predicate::Size{std::nullopt, pick(std::vector<std::int64_t>{1, 4096, 100'000})}
                             : Predicate::Size{pick(std::vector<std::int64_t>{0, 5, 4096}), 100'000}};
      case 4:
        return {Predicate::ModifiedDate{500'000.0, roll(2) == 0 ? std::nullopt : std::optional<double>(1'500'000.0)}};
      default:
        // A largest age of 0 still lets through nodes dated at or after the reference time,
        // because their age is held at zero.
        return {Predicate::ModifiedAge{roll(2) == 0 ? std::nullopt : std::optional<double>(0.0),
                                       pick(std::vector<double>{0.0, 86'400.0, 400'000.0})}};
    }
  }

  std::mt19937 random_;
  // A placeholder until the constructor body builds the real tree with the seeded generator.
  IndexNode root_ = testing::directoryNode("unbuilt");
  std::vector<Entry> entries_;
};

// The plain model of matching: the same rules, written without the evaluator's machinery.
std::string folded(std::string_view text, bool caseSensitive) {
  // Case-sensitive text goes through matchingForm too and is not compared as raw bytes, so both
  // sides of a comparison have to be folded here.
  return matchingForm(text, caseSensitive ? CaseSensitivity::sensitive : CaseSensitivity::insensitive);
}

bool modelPredicate(const Predicate& predicate, const InvestigationMatch& match) {
  if (const auto* text = std::get_if<Predicate::Text>(&predicate.payload)) {
    const std::string subject =
        folded(text->field == InvestigationTextField::name ? match.name : match.path, text->caseSensitive);
    const std::string value = folded(text->value, text->caseSensitive);
    switch (text->match) {
      case InvestigationTextMatch::equals:
        return subject == value;
      case InvestigationTextMatch::contains:
        return subject.find(value) != std::string::npos;
      case InvestigationTextMatch::startsWith:
        return subject.starts_with(value);
      case InvestigationTextMatch::endsWith:
        return subject.ends_with(value);
    }
  }
  if (const auto* kinds = std::get_if<Predicate::NodeKinds>(&predicate.payload)) {
    return std::ranges::count(kinds->kinds, match.nodeKind) > 0;
  }
  if (const auto* extensions = std::get_if<Predicate::FileExtensions>(&predicate.payload)) {
    // A node without an extension matches no extension list.
    return match.fileExtension && std::ranges::any_of(extensions->extensions, [&](std::string extension) {
             // One leading dot is dropped: ".JPG" is compared as "jpg", and "..gz" as ".gz".
             if (extension.starts_with('.')) {
               extension.erase(0, 1);
             }
             return folded(lowercased(extension), false) == folded(*match.fileExtension, false);
           });
  }
  // Both ends are inclusive and a missing bound leaves that side open.
  const auto inside = [](double value, auto low, auto high) {
    return (!low || value >= *low) && (!high || value <= *high);
  };
  if (const auto* size = std::get_if<Predicate::Size>(&predicate.payload)) {
    return inside(static_cast<double>(match.sizeBytes), size->minBytes, size->maxBytes);
  }
  if (const auto* date = std::get_if<Predicate::ModifiedDate>(&predicate.payload)) {
    return inside(match.modifiedAtUnixSeconds, date->earliestUnixSeconds, date->latestUnixSeconds);
  }
  const auto& age = std::get<Predicate::ModifiedAge>(predicate.payload);
  // A node modified at 1,500,000 would have age -500,000, which becomes 0. One modified at 700,000
  // has age 300,000, which fits a limit of 400,000 but not one of 86,400.
  return inside(std::max(0.0, kPropertyReferenceTime - match.modifiedAtUnixSeconds), age.minSeconds, age.maxSeconds);
}

bool modelFilter(const InvestigationFilter& filter, const InvestigationMatch& match) {
  if (const auto* predicate = std::get_if<Predicate>(&filter.payload)) {
    return modelPredicate(*predicate, match);
  }
  if (const auto* all = std::get_if<InvestigationFilter::All>(&filter.payload)) {
    return std::ranges::all_of(all->filters, [&](const auto& child) { return modelFilter(child, match); });
  }
  if (const auto* any = std::get_if<InvestigationFilter::Any>(&filter.payload)) {
    return std::ranges::any_of(any->filters, [&](const auto& child) { return modelFilter(child, match); });
  }
  // Not is the one alternative left here; std::get would throw for anything else.
  return !modelFilter(*std::get<InvestigationFilter::Not>(filter.payload).filter, match);
}

// The plain model of result order: a tuple of keys per descriptor, then the path folded, then bytes.
bool modelPrecedes(const InvestigationMatch& a, const InvestigationMatch& b,
                   const std::vector<InvestigationSortDescriptor>& sort) {
  for (const InvestigationSortDescriptor& descriptor : sort) {
    // The branches must return one type, so each key is a string and a number, with the unused
    // half constant and never deciding.
    const auto key = [&](const InvestigationMatch& m) {
      switch (descriptor.field) {
        case InvestigationSortField::name:
          return std::tuple(folded(m.name, false), 0.0);
        case InvestigationSortField::path:
          return std::tuple(folded(m.path, false), 0.0);
        case InvestigationSortField::nodeKind:
          // Kinds sort by their text, not by their enumerator value.
          return std::tuple(std::string(rawValue(m.nodeKind)), 0.0);
        case InvestigationSortField::fileExtension:
          return std::tuple(folded(m.fileExtension.value_or(""), false), 0.0);
        case InvestigationSortField::sizeBytes:
          return std::tuple(std::string(), static_cast<double>(m.sizeBytes));
        case InvestigationSortField::modifiedAt:
          return std::tuple(std::string(), m.modifiedAtUnixSeconds);
      }
      return std::tuple(std::string(), 0.0);
    };
    // Equal keys pass on to the next descriptor. Descending swaps the two operands, so equal keys
    // are still equal and the order stays strict.
    if (key(a) != key(b)) {
      return descriptor.direction == InvestigationSortDirection::ascending ? key(a) < key(b) : key(b) < key(a);
    }
  }
  // This last step ignores the sort direction: with path descending, "/vol/scan/A" still comes
  // before "/vol/scan/a", as the folded paths are equal and the byte for "A" is smaller. Paths are
  // unique, so no two matches tie and the unstable sort has one possible outcome.
  return std::tuple(folded(a.path, false), a.path) < std::tuple(folded(b.path, false), b.path);
}

InvestigationQueryResult bruteForce(const InvestigationQuery& query, const std::vector<Entry>& entries) {
  std::vector<std::string> starts;
  if (const auto* subtree = std::get_if<InvestigationScope::CurrentSubtree>(&query.scope.payload)) {
    starts.push_back(subtree->path);
  } else if (const auto* selection =
                 std::get_if<InvestigationScope::CurrentVisualizationSelection>(&query.scope.payload)) {
    starts = selection->paths;
  } else {
    starts.push_back(kRootPath);
  }
  InvestigationQueryResult result;
  std::vector<InvestigationMatch> passed;
  for (const Entry& entry : entries) {
    // Asking whether any start covers the entry counts it once, even when starts overlap.
    const bool inScope = std::ranges::any_of(starts, [&](const std::string& start) {
      const std::string_view trimmed = trimmingTrailingSlashes(start);
      // A bare prefix test would not do: it would take "/vol/scan/a1" to be inside "/vol/scan/a".
      return entry.path == trimmed || isStrictDescendantPath(entry.path, trimmed);
    });
    if (!inScope) {
      continue;
    }
    // Counted before the filters, since a node that they reject has still been visited.
    ++result.visitedNodes;
    InvestigationMatch match = entry.match;
    if (starts.size() == 1 && starts[0].ends_with('/')) {  // reported under the path as written
      // With the start "/vol/scan/data/", the directory itself is reported with the slash, and for
      // its child the 15 characters of the start plus "a" give "/vol/scan/data/a" again. This
      // comes before filtering and sorting because both read the path: the value "data/" is
      // contained in the directory's path only with the slash.
      match.path = entry.path == trimmingTrailingSlashes(starts[0]) ? starts[0]
                                                                    : starts[0] + entry.path.substr(starts[0].size());
    }
    if ((!query.include || modelFilter(*query.include, match)) &&
        (!query.exclude || !modelFilter(*query.exclude, match))) {
      passed.push_back(std::move(match));
    }
  }
  std::ranges::sort(passed, [&](const auto& a, const auto& b) { return modelPrecedes(a, b, query.sort); });
  // The total and the truncation flag are taken from the full list, so they must be set before it
  // is cut.
  result.totalMatched = static_cast<std::int64_t>(passed.size());
  result.truncated = result.totalMatched > query.maximumResults;
  passed.resize(std::min(passed.size(), static_cast<std::size_t>(query.maximumResults)));
  result.matches = std::move(passed);
  return result;
}

TEST(InvestigationQueryProperty, RandomQueriesAgreeWithABruteForceSort) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    RandomSnapshot snapshot(seed);
    for (int round = 0; round < 150; ++round) {
      const InvestigationQuery query = snapshot.randomQuery();
      // An invalid query would be refused by the evaluator while the model still answered it, so a
      // fault in the generator is caught here first.
      ASSERT_TRUE(query.validationErrors().empty()) << jsonText(query.toJson());
      // The evaluator gets the same reference time that modelPredicate uses; otherwise the age
      // filters would disagree.
      const auto result = InvestigationQueryEvaluator::evaluate(
          query, snapshot.root(), kRootPath, Timestamp(std::chrono::seconds(static_cast<std::int64_t>(kPropertyReferenceTime))),
          256, [] { return false; });
      ASSERT_TRUE(result) << result.error().message;
      // Compares the whole result, counts and truncation included. The message names the seed and
      // round, and as the queries share one generator, replaying a round means running those
      // before it too.
      ASSERT_EQ(*result, bruteForce(query, snapshot.entries()))
          << "seed " << seed << " round " << round << " " << jsonText(query.toJson()) << " over "
          << snapshot.entries().size() << " nodes";
    }
  }
}

}  // namespace
}  // namespace quorrel
