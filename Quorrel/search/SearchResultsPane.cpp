/*
 * Turns the viewer's result, loading flag and error into what the pane displays, and passes list
 * gestures back as reveal or clear requests. Nothing is cached, so answers follow the viewer's
 * state at the time of the call.
 */
#include "Quorrel/search/SearchResultsPane.h"

#include "platform/text/LocalizedInteger.h"

namespace quorrel {

std::string SearchResultsPane::title() const {
  const std::optional<InvestigationNodeResult>& result = viewer_.result();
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
  // An existing result wins over loading and errors, so the old list stays up during a newer
  // evaluation; an error counts only when there is neither a result nor loading.
  const std::optional<InvestigationNodeResult>& result = viewer_.result();
  if (!result) {
    if (viewer_.isLoading()) {
      return Body::searching;
    }
    return viewer_.filterError() ? Body::unavailable : Body::buildFilter;
  }
  return result->empty() ? Body::noMatches : Body::list;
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
  // Past the equality check, an empty path means `current` holds a value, so dereferencing it
  // below is valid.
  if (path) {
    viewer_.reveal(*path, true);
  } else if (viewer_.isMatch(*current)) {
    viewer_.clearSelection();
  }
}

bool SearchResultsPane::handleReturnKey(const InvestigationNodeResult& matches) {
  const std::optional<std::string> selected = viewer_.selectedPath();
  if (!selected || !matches.rowOf(*selected)) {
    return false;
  }
  viewer_.reveal(*selected, false);
  return true;
}

void SearchResultsPane::commitSelection(const std::set<std::string>& selected,
                                        const InvestigationNodeResult& matches) {
  if (selected.empty()) {
    return;
  }
  // The set is sorted, so this is its lexicographically smallest path; the emptiness check above
  // makes begin() dereferenceable.
  const std::string& path = *selected.begin();
  if (matches.rowOf(path)) {
    viewer_.reveal(path, false);
  }
}

}  // namespace quorrel
