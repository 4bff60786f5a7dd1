/*
 * Puts the Search & Filter window in front of one viewer's model: an adapter reads the model's
 * facts and forwards the window's edits, and a factory wraps the finished window as one of the
 * viewer's auxiliary windows. The adapter holds the model weakly, so a read or edit locks it
 * first; once the model has gone, reads give an empty answer and edits do nothing. The filter
 * store is held strongly instead, so it stays usable for as long as the adapter does.
 */
#include "Quorrel/viewer/content/ui/ViewerSearchFilterWindow.h"

#include "Quorrel/search/ui/SearchFilterWindow.h"
#include "Quorrel/viewer/content/ui/ViewerItemMenu.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"

namespace quorrel {
namespace {

class ViewerSearchFilterViewer final : public SearchFilterViewer {
 public:
  // The model must already be owned by a shared_ptr: otherwise weak_from_this gives an empty
  // pointer and the adapter behaves from the start as if its viewer had closed.
  explicit ViewerSearchFilterViewer(ViewerViewModel& model)
      : model_(model.weak_from_this()), store_(model.investigation().investigationFilterStore()) {
    // store_ is never null after this, which is why filterStore can return a reference without a
    // check.
    if (!store_) {
      store_ = std::make_shared<InvestigationFilterStore>();
    }
  }

  // The lock ends when the call returns, so the reference is good only while another owner keeps
  // the model alive. Callers should ask again rather than keep it; the same goes for draft, query
  // and result below.
  ObjectWillChange& viewerWillChange() override {
    const auto live = model_.lock();
    return live ? live->objectWillChange : orphanWillChange_;
  }
  InvestigationFilterStore& filterStore() override { return *store_; }
  std::string rootPath() const override {
    const auto live = model_.lock();
    return live ? *live->rootPath : std::string();
  }
  const InvestigationFilterDraft& draft() const override {
    const auto live = model_.lock();
    return live ? *live->investigation().investigationDraft : orphanDraft_;
  }
  InvestigationFilterMode mode() const override {
    const auto live = model_.lock();
    return live ? *live->investigation().investigationMode : InvestigationFilterMode::highlightOnly;
  }
  const std::optional<InvestigationQuery>& query() const override {
    const auto live = model_.lock();
    return live ? *live->investigation().investigationQuery : orphanQuery_;
  }
  std::optional<std::string> filterError() const override {
    const auto live = model_.lock();
    return live ? *live->investigation().investigationError : std::nullopt;
  }
  std::optional<std::string> libraryError() const override {
    const auto live = model_.lock();
    return live ? *live->investigation().investigationLibraryError : std::nullopt;
  }
  const std::optional<InvestigationNodeResult>& result() const override {
    const auto live = model_.lock();
    return live ? *live->investigation().investigationResult : orphanResult_;
  }
  bool isLoading() const override {
    const auto live = model_.lock();
    return live && *live->investigation().investigationIsLoading;
  }
  // The first star reads the observed value and the arrow then goes through the pointer it holds
  // to the set of paths. With the model gone nothing matches.
  bool isMatch(std::string_view path) const override {
    const auto live = model_.lock();
    return live && (*live->investigation().investigationMatchedPaths)->contains(path);
  }
  std::uint64_t presentationRevision() const override {
    const auto live = model_.lock();
    return live ? *live->investigation().investigationPresentationRevision : 0;
  }
  std::optional<std::string> selectedPath() const override {
    const auto live = model_.lock();
    return live ? *live->navigation().selectedNodePath : std::nullopt;
  }
  SecondaryCompletenessStatus completenessStatus() override {
    const auto live = model_.lock();
    // A closed viewer has no evidence: the chip says so for this surface, not for a default one.
    constexpr auto surface = SecondaryCompletenessSurface::search;
    return live ? live->secondaryCompletenessStatus(surface) : SecondaryCompletenessStatus::make(surface, {});
  }

  void setDraft(InvestigationFilterDraft draft) override {
    act([&](ViewerViewModel& m) { m.investigation().setInvestigationDraft(std::move(draft)); });
  }
  void setMode(InvestigationFilterMode mode) override { act([&](ViewerViewModel& m) { m.investigation().setInvestigationMode(mode); }); }
  void applyDraft(InvestigationFilterMode mode) override {
    act([&](ViewerViewModel& m) { m.investigation().applyInvestigationDraft(mode); });
  }
  void applyFilter(const InvestigationFilter& filter, InvestigationFilterMode mode,
                   std::vector<InvestigationSortDescriptor> sort) override {
    act([&](ViewerViewModel& m) { m.investigation().applyInvestigationFilter(filter, mode, true, true, std::move(sort)); });
  }
  void clearFilter() override { act([](ViewerViewModel& m) { m.investigation().clearInvestigationFilter(true); }); }
  void saveFilter(std::string_view name) override { act([&](ViewerViewModel& m) { m.investigation().saveInvestigationFilter(name); }); }
  void renameFilter(const Uuid& id, std::string_view name) override {
    act([&](ViewerViewModel& m) { m.investigation().renameSavedInvestigationFilter(id, name); });
  }
  void deleteFilter(const Uuid& id) override { act([&](ViewerViewModel& m) { m.investigation().deleteSavedInvestigationFilter(id); }); }
  void clearRecentSearches() override { act([](ViewerViewModel& m) { m.investigation().clearRecentInvestigationSearches(); }); }
  void reveal(const std::string& path, bool suppressHistory) override {
    act([&](ViewerViewModel& m) {
      m.navigation().revealInFileBrowser(path, suppressHistory ? ViewerViewModel::SelectionHistoryPolicy::transient
                                                  : ViewerViewModel::SelectionHistoryPolicy::committed);
    });
  }
  void clearSelection() override { act([](ViewerViewModel& m) { m.navigation().setSelectedNodePath(std::nullopt); }); }

 private:
  // Runs the action at once and at most once, with the model kept alive until it returns. That is
  // why the callers above may capture their arguments by reference and move out of them. With the
  // model gone the action is dropped without a word to the caller.
  template <typename Action>
  void act(Action action) {
    if (const auto live = model_.lock()) {
      action(*live);
    }
  }

  std::weak_ptr<ViewerViewModel> model_;
  std::shared_ptr<InvestigationFilterStore> store_;
  // The orphan members are what the reference-returning reads hand out once the model has gone.
  // They are members because the reference must outlive the call, which a local would not; no
  // method here assigns them, so they keep their default values.
  ObjectWillChange orphanWillChange_;
  InvestigationFilterDraft orphanDraft_;
  std::optional<InvestigationQuery> orphanQuery_;
  std::optional<InvestigationNodeResult> orphanResult_;
};

// Owns the window, so destroying this wrapper destroys the window too.
class SearchFilterAuxiliaryWindow final : public ViewerAuxiliaryWindow {
 public:
  SearchFilterAuxiliaryWindow(std::unique_ptr<SearchFilterWindow> window, bool bringsToFront)
      : window_(std::move(window)), bringsToFront_(bringsToFront) {}

  // The optional string is ignored: this window opens the same way whatever the caller asks to
  // see.
  void present(const std::optional<std::string>&) override { window_->present(bringsToFront_); }
  void close() override { window_->close(); }

 private:
  std::unique_ptr<SearchFilterWindow> window_;
  bool bringsToFront_;
};

}  // namespace

std::shared_ptr<SearchFilterViewer> makeSearchFilterViewer(ViewerViewModel& model) {
  return std::make_shared<ViewerSearchFilterViewer>(model);
}

// The services are captured by value because the factory outlives this call and can run again for
// another viewer. Each run copies the preview callback rather than moving it, so the next run
// still has it.
ViewerAuxiliaryWindows::Factory searchFilterWindowFactory(SearchFilterWindowServices services) {
  return [services = std::move(services)](ViewerViewModel& model) -> std::unique_ptr<ViewerAuxiliaryWindow> {
    auto window = std::make_unique<SearchFilterWindow>(
        makeSearchFilterViewer(model),
        viewerItemMenuFactory(model.weak_from_this(), services.offersCompression, services.preview));
    // Sized before it is centred, since the centred position depends on the size.
    window->resize(SearchFilterWindow::defaultWidth, SearchFilterWindow::defaultHeight);
    centreOnScreen(*window);
    return std::make_unique<SearchFilterAuxiliaryWindow>(std::move(window), services.bringsToFront);
  };
}

}  // namespace quorrel
