#include "Quorrel/search/SearchResultsPane.h"

#include <algorithm>

#include "platform/text/LocalizedInteger.h"

namespace quorrel {

std::string SearchResultsPane::title() const {
  const std::optional<InvestigationQueryResult>& result = viewer_.result();
  if (!result) {
    return "Matches";
  }
  return localizedInteger(result->totalMatched) + (result->totalMatched == 1 ? " match" : " matches");
}

SearchResultsPane::Subtitle SearchResultsPane::subtitle() const {
  if (viewer_.result() && viewer_.result()->truncated) {
    return Subtitle::truncated;
  }
  return viewer_.isQueryActive() ? Subtitle::selectToReveal : Subtitle::none;
}

SearchResultsPane::Body SearchResultsPane::body() const {
  const std::optional<InvestigationQueryResult>& result = viewer_.result();
  if (!result) {
    if (viewer_.isLoading()) {
      return Body::searching;
    }
    return viewer_.filterError() ? Body::unavailable : Body::buildFilter;
  }
  return result->matches.empty() ? Body::noMatches : Body::list;
}

std::optional<std::string> SearchResultsPane::selectionOutsideResultsMessage() const {
  const std::optional<std::string> selected = viewer_.selectedPath();
  if (selected && !viewer_.isMatch(*selected)) {
    return std::string(outsideResultsText);
  }
  return std::nullopt;
}

void SearchResultsPane::setSelection(const std::optional<std::string>& path) {
  const std::optional<std::string> current = viewer_.selectedPath();
  if (path == current) {
    return;
  }
  if (path) {
    viewer_.reveal(*path, true);
  } else if (viewer_.isMatch(*current)) {
    viewer_.clearSelection();
  }
}

bool SearchResultsPane::handleReturnKey(std::span<const InvestigationMatch> matches) {
  const std::optional<std::string> selected = viewer_.selectedPath();
  if (!selected) {
    return false;
  }
  const auto found = std::ranges::find(matches, *selected, &InvestigationMatch::path);
  if (found == matches.end()) {
    return false;
  }
  viewer_.reveal(found->path, false);
  return true;
}

void SearchResultsPane::commitSelection(const std::set<std::string>& selected,
                                        std::span<const InvestigationMatch> matches) {
  if (selected.empty()) {
    return;
  }
  const std::string& path = *selected.begin();
  if (std::ranges::find(matches, path, &InvestigationMatch::path) != matches.end()) {
    viewer_.reveal(path, false);
  }
}

}  // namespace quorrel
