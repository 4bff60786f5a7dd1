/*
 * Plays the viewer for tests of the search window, with its state in public fields that a test can
 * set and read. Methods that change this state go through one helper, which emits the change
 * signal first and changes the fields after it. Store failures end up in the library error and a
 * draft that makes no valid filter in the filter error. What the window asked for is kept in three
 * logs: call names, applied filters with their arguments, and reveals.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "Quorrel/search/SearchFilterViewer.h"

namespace quorrel::testing {

// A viewer whose search state the test sets, recording what the Search & Filter window asks of
// it. Saving, renaming and deleting go to a real store and report failures as the viewer's model
// does; Apply validates the draft as the model does.
class FakeSearchFilterViewer final : public SearchFilterViewer {
 public:
  // The store is shared, so a test can reach through `store` the same filters the window sees.
  explicit FakeSearchFilterViewer(std::shared_ptr<UserDefaults> defaults)
      : store(std::make_shared<InvestigationFilterStore>(std::move(defaults))) {}

  ObjectWillChange& viewerWillChange() override { return willChange; }
  InvestigationFilterStore& filterStore() override { return *store; }
  std::string rootPath() const override { return root; }
  const InvestigationFilterDraft& draft() const override { return draftValue; }
  InvestigationFilterMode mode() const override { return modeValue; }
  const std::optional<InvestigationQuery>& query() const override { return queryValue; }
  std::optional<std::string> filterError() const override { return filterErrorValue; }
  std::optional<std::string> libraryError() const override { return libraryErrorValue; }
  const std::optional<InvestigationNodeResult>& result() const override { return shownResult; }
  bool isLoading() const override { return loading; }
  bool isMatch(std::string_view path) const override { return matched.contains(std::string(path)); }
  std::uint64_t presentationRevision() const override { return revision; }
  std::optional<std::string> selectedPath() const override { return selected; }
  SecondaryCompletenessStatus completenessStatus() override { return {}; }

  // Not logged in `calls`, so edits of the draft do not show up when a test compares that list.
  void setDraft(InvestigationFilterDraft draft) override {
    change([&] { draftValue = std::move(draft); });
  }
  void setMode(InvestigationFilterMode mode) override {
    calls.push_back("setMode");
    change([&] { modeValue = mode; });
  }
  void applyDraft(InvestigationFilterMode mode) override {
    calls.push_back("applyDraft");
    // Made before the signal goes out, so it reflects the draft as it stood at the call, whatever
    // an observer does in between.
    auto filter = draftValue.makeFilter();
    change([&] {
      // A bad draft sets the error and leaves the active query alone. A valid draft that yields no
      // filter changes nothing here. The signal has gone out in either case.
      if (!filter) {
        filterErrorValue = filter.error().message;
      } else if (*filter) {
        filterErrorValue.reset();
        activate(**filter, mode);
      }
    });
  }
  void applyFilter(const InvestigationFilter& filter, InvestigationFilterMode mode,
                   std::vector<InvestigationSortDescriptor> sort) override {
    calls.push_back("applyFilter");
    // The sort order is kept only in this log, since `activate` does not take it.
    applied.emplace_back(filter, mode, sort);
    change([&] { activate(filter, mode); });
  }
  // Drops the query and the draft; the mode, the errors and the published result stay as they are.
  void clearFilter() override {
    calls.push_back("clearFilter");
    change([&] {
      queryValue.reset();
      draftValue = {};
    });
  }
  void saveFilter(std::string_view name) override {
    libraryChange([&]() -> std::optional<std::string> {
      if (!queryValue) {
        return "Apply a filter before saving it.";
      }
      // Relies on `include` being set. `activate` does so, and a test that fills `queryValue` by
      // hand must do it too.
      auto saved = store->saveFilter(name, *queryValue->include, modeValue);
      return saved ? std::nullopt : std::optional(saved.error().message);
    });
  }
  void renameFilter(const Uuid& id, std::string_view name) override {
    libraryChange([&]() -> std::optional<std::string> {
      auto renamed = store->renameFilter(id, name);
      return renamed ? std::nullopt : std::optional(renamed.error().message);
    });
  }
  void deleteFilter(const Uuid& id) override {
    libraryChange([&]() -> std::optional<std::string> {
      auto deleted = store->deleteFilter(id);
      return deleted ? std::nullopt : std::optional(deleted.error().message);
    });
  }
  void clearRecentSearches() override {
    libraryChange([&]() -> std::optional<std::string> {
      auto cleared = store->clearRecentSearches();
      return cleared ? std::nullopt : std::optional(cleared.error().message);
    });
  }
  // Logged in `reveals` rather than `calls`. The path becomes the selection without a check that
  // it is in the result.
  void reveal(const std::string& path, bool suppressHistory) override {
    reveals.emplace_back(path, suppressHistory);
    change([&] { selected = path; });
  }
  void clearSelection() override {
    calls.push_back("clearSelection");
    change([&] { selected.reset(); });
  }

  // Changes state as the real model does: announcing first.
  template <typename Change>
  void change(Change apply) {
    // Must come before the change: an observer that reads the state while handling the signal
    // still gets the old values.
    willChange.emit();
    apply();
  }

  // A result holding `paths` (all matched), `total` matched in all.
  void publish(const std::vector<std::string>& paths, std::int64_t total) {
    change([&] {
      InvestigationQueryResult result;
      result.totalMatched = total;
      // Two paths with a total of 5 count as truncated; two with a total of 2 do not.
      result.truncated = total > static_cast<std::int64_t>(paths.size());
      // Emptied first, so that `isMatch` answers for the latest result alone.
      matched.clear();
      for (const std::string& path : paths) {
        InvestigationMatch match;
        match.path = path;
        // For "/a/b.txt" the last slash is at 2, so the name starts at 3. Without a slash, `npos +
        // 1` wraps to 0 and the whole path is the name.
        match.name = path.substr(path.rfind('/') + 1);
        result.matches.push_back(match);
        matched.insert(path);
      }
      resultValue = result;
      // The copy above has to come first, because this move empties the local result.
      shownResult = std::move(result);
      // Goes up with each publish, even when the same paths are published again.
      ++revision;
    });
  }

  std::shared_ptr<InvestigationFilterStore> store;
  ObjectWillChange willChange;
  std::string root = "/volume/root";
  InvestigationFilterDraft draftValue;
  InvestigationFilterMode modeValue = InvestigationFilterMode::highlightOnly;
  std::optional<InvestigationQuery> queryValue;
  std::optional<std::string> filterErrorValue;
  std::optional<std::string> libraryErrorValue;
  std::optional<InvestigationQueryResult> resultValue;
  std::optional<InvestigationNodeResult> shownResult;  // resultValue, as the window reads it
  bool loading = false;
  std::unordered_set<std::string> matched;
  std::uint64_t revision = 0;
  std::optional<std::string> selected;
  std::vector<std::string> calls;
  std::vector<std::tuple<InvestigationFilter, InvestigationFilterMode, std::vector<InvestigationSortDescriptor>>> applied;
  std::vector<std::pair<std::string, bool>> reveals;

 private:
  // Emits nothing itself, so it must be called inside `change`. It replaces the whole query, and
  // the draft follows if the filter can be shown as one; otherwise the draft stays as it was. The
  // filter is then recorded as a recent search.
  void activate(const InvestigationFilter& filter, InvestigationFilterMode mode) {
    InvestigationQuery query;
    query.include = filter;
    queryValue = std::move(query);
    modeValue = mode;
    if (auto shown = InvestigationFilterDraft::fromFilter(filter)) {
      draftValue = std::move(*shown);
    }
    (void)store->recordRecentSearch(filter, mode);
  }
  template <typename Operation>
  void libraryChange(Operation operation) {
    // The operation returns a message or nothing, so a success also clears an earlier library
    // error. It runs after the signal, which means the store too changes only once the change has
    // been announced.
    change([&] { libraryErrorValue = operation(); });
  }
};

}  // namespace quorrel::testing
