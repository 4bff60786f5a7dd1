#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/coverageviews/SecondaryCompletenessStatus.h"
#include "Quorrel/search/InvestigationFilterDraft.h"
#include "Quorrel/search/InvestigationFilterMode.h"
#include "Quorrel/search/InvestigationFilterStore.h"
#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/analysis/query/InvestigationNodeResult.h"
#include "platform/observation/Published.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// What the Search & Filter window reads of its viewer and asks of it. The viewer's model sits
// above this folder, so the window reaches it through this face alone. Once the viewer is gone it
// reads as a viewer without a search and asks nothing. Main queue only.
class SearchFilterViewer {
 public:
  virtual ~SearchFilterViewer() = default;

  // Announces before every change of the viewer's state.
  virtual ObjectWillChange& viewerWillChange() = 0;
  // The saved filters and recent searches, shared by every viewer.
  virtual InvestigationFilterStore& filterStore() = 0;

  virtual std::string rootPath() const = 0;
  virtual const InvestigationFilterDraft& draft() const = 0;
  virtual InvestigationFilterMode mode() const = 0;
  virtual const std::optional<InvestigationQuery>& query() const = 0;  // the active search
  virtual std::optional<std::string> filterError() const = 0;
  virtual std::optional<std::string> libraryError() const = 0;
  virtual const std::optional<InvestigationNodeResult>& result() const = 0;
  virtual bool isLoading() const = 0;
  // Whether the path is one of the result's matches (a hash lookup).
  virtual bool isMatch(std::string_view path) const = 0;
  // Moves on whenever what the views show of the search changes, a new result included.
  virtual std::uint64_t presentationRevision() const = 0;
  virtual std::optional<std::string> selectedPath() const = 0;
  virtual SecondaryCompletenessStatus completenessStatus() = 0;

  virtual void setDraft(InvestigationFilterDraft draft) = 0;
  virtual void setMode(InvestigationFilterMode mode) = 0;
  virtual void applyDraft(InvestigationFilterMode mode) = 0;
  // Applies `filter` as the active search, rebuilds the draft from it and records it as a recent search.
  virtual void applyFilter(const InvestigationFilter& filter, InvestigationFilterMode mode,
                           std::vector<InvestigationSortDescriptor> sort) = 0;
  // Ends the active search and resets the draft.
  virtual void clearFilter() = 0;
  virtual void saveFilter(std::string_view name) = 0;
  virtual void renameFilter(const Uuid& id, std::string_view name) = 0;
  virtual void deleteFilter(const Uuid& id) = 0;
  virtual void clearRecentSearches() = 0;
  // Shows the item in the file browser; with history unless suppressed.
  virtual void reveal(const std::string& path, bool suppressHistory) = 0;
  virtual void clearSelection() = 0;

  bool isQueryActive() const { return query().has_value(); }
};

}  // namespace quorrel
