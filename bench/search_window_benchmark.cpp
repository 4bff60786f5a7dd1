// How quickly the Search & Filter window opens and lists a large result:
//   search_window_benchmark TREE
// TREE is scanned as the viewer would, and the query of "Largest Items" (every file and folder,
// largest first, at most 100,000 matches) is evaluated over it. The window opens from a viewer
// already on screen, so Qt has loaded its fonts and style by then: a small window of the same
// controls is shown first. Reported: the time from creating the window (offscreen, 920 x 660
// points) to its first paint (goal: at most 100 ms), and the time
// on the main queue from the result's publication to the list painted with it (goal: at most
// 50 ms). Prints one JSON line.

#include <sys/stat.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>

#include "Quorrel/search/InvestigationQuickFilter.h"
#include "Quorrel/search/ui/SearchFilterWindow.h"
#include "Quorrel/search/ui/SearchResultsView.h"
#include "bench/ScannedTree.h"
#include "bench/ViewerStandIn.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "platform/json/JsonText.h"

namespace quorrel {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

// A viewer whose search the benchmark applies and whose result it publishes.
class PublishingSearchViewer final : public SearchFilterViewer {
 public:
  explicit PublishingSearchViewer(std::string root) : root_(std::move(root)) {}

  ObjectWillChange& viewerWillChange() override { return willChange_; }
  InvestigationFilterStore& filterStore() override { return store_; }
  std::string rootPath() const override { return root_; }
  const InvestigationFilterDraft& draft() const override { return draft_; }
  InvestigationFilterMode mode() const override { return InvestigationFilterMode::includeMatches; }
  const std::optional<InvestigationQuery>& query() const override { return query_; }
  std::optional<std::string> filterError() const override { return std::nullopt; }
  std::optional<std::string> libraryError() const override { return std::nullopt; }
  const std::optional<InvestigationNodeResult>& result() const override { return result_; }
  bool isLoading() const override { return false; }
  bool isMatch(std::string_view path) const override { return matched_.contains(std::string(path)); }
  std::uint64_t presentationRevision() const override { return revision_; }
  std::optional<std::string> selectedPath() const override { return std::nullopt; }
  SecondaryCompletenessStatus completenessStatus() override { return {}; }
  void setDraft(InvestigationFilterDraft draft) override { draft_ = std::move(draft); }
  void setMode(InvestigationFilterMode) override {}
  void applyDraft(InvestigationFilterMode) override {}
  void applyFilter(const InvestigationFilter&, InvestigationFilterMode, std::vector<InvestigationSortDescriptor>) override {}
  void clearFilter() override {}
  void saveFilter(std::string_view) override {}
  void renameFilter(const Uuid&, std::string_view) override {}
  void deleteFilter(const Uuid&) override {}
  void clearRecentSearches() override {}
  void reveal(const std::string&, bool) override {}
  void clearSelection() override {}

  // As the viewer's model publishes a finished search: the query, the result and its path set.
  void publish(InvestigationQuery query, InvestigationQueryResult result, std::unordered_set<std::string> matched) {
    willChange_.emit();
    query_ = std::move(query);
    result_ = std::move(result);
    matched_ = std::move(matched);
    ++revision_;
  }

 private:
  std::string root_;
  ObjectWillChange willChange_;
  InvestigationFilterStore store_;
  InvestigationFilterDraft draft_;
  std::optional<InvestigationQuery> query_;
  std::optional<InvestigationNodeResult> result_;
  std::unordered_set<std::string> matched_;
  std::uint64_t revision_ = 0;
};

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return Milliseconds(std::chrono::steady_clock::now() - start).count();
}

int run(const std::string& root) {
  struct stat rootStat {};
  if (stat(root.c_str(), &rootStat) != 0) {
    std::cerr << "search_window_benchmark: cannot read " << root << "\n";
    return 2;
  }
  const IndexNode tree = bench::scannedTree(root, rootStat);
  const auto preset = *InvestigationQuickFilter::preset(InvestigationQuickFilter::ID::largestFiles);
  InvestigationQuery query;
  query.include = preset.filter;
  query.sort = preset.sort;
  query.maximumResults = InvestigationQuery::kMaximumResultsLimit;
  auto result = InvestigationQueryEvaluator::evaluate(query, tree, root, currentTimestamp(), 256, [] { return false; });
  if (!result) {
    std::cerr << "search_window_benchmark: the search failed\n";
    return 1;
  }
  // The model builds the matched set off the main queue, with the result.
  std::unordered_set<std::string> matched;
  for (const InvestigationMatch& match : result->matches) {
    matched.insert(match.path);
  }
  const auto listed = static_cast<std::int64_t>(result->matches.size());
  const std::int64_t total = result->totalMatched;
  auto viewer = std::make_shared<PublishingSearchViewer>(root);
  bench::showViewerStandIn();

  const auto opening = std::chrono::steady_clock::now();
  SearchFilterWindow window(viewer, nullptr);
  window.resize(SearchFilterWindow::defaultWidth, SearchFilterWindow::defaultHeight);
  window.show();
  QApplication::processEvents();
  window.repaint();
  const double openMs = millisecondsSince(opening);

  const auto listing = std::chrono::steady_clock::now();
  viewer->publish(std::move(query), std::move(*result), std::move(matched));
  QApplication::processEvents();
  window.repaint();
  const double listMs = millisecondsSince(listing);
  if (window.results()->list()->model()->rowCount() != listed) {
    std::cerr << "search_window_benchmark: the list does not show the result\n";
    return 1;
  }
  const nlohmann::json summary{{"benchmark", "search_window"},
                               {"tree", root},
                               {"matches", total},
                               {"listed", listed},
                               {"open_ms", openMs},
                               {"open_goal_ms", 100},
                               {"list_ms", listMs},
                               {"list_goal_ms", 50}};
  std::cout << jsonText(summary) << std::endl;
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: search_window_benchmark TREE\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  return quorrel::run(argv[1]);
}
