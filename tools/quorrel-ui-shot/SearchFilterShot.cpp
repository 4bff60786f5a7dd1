/*
 * Pictures the viewer's search window in two stages. One entry marks the request as a search shot
 * and passes it to the viewer's renderer; the other takes a running viewer's controller and opens
 * the window through the viewer's own command. The state is then set through the shared model and
 * the window's panel, the search is awaited, and the window is grabbed. A naming sheet is a
 * separate widget, so it is painted onto the finished picture.
 */
#include "tools/quorrel-ui-shot/SearchFilterShot.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>

#include <QScrollArea>

#include "Quorrel/search/ui/ConditionEditorView.h"
#include "Quorrel/search/ui/SavedFilterSectionsView.h"
#include "Quorrel/search/ui/SearchFilterWindow.h"
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tools/quorrel-ui-shot/ViewerShot.h"

namespace quorrel {
namespace {

// Sets the draft and does not apply it, so the form is filled while no search is started from
// here. Numbers are given as text, the way the draft holds them.
void applySearchShotDraft(ViewerViewModel& model) {
  InvestigationFilterDraft draft;
  draft.text = "readme";
  draft.kind = InvestigationFilterDraft::KindChoice::file;
  draft.extensions = "gz, html";
  draft.minimumSizeMB = "0.001";
  draft.modifiedChoice = InvestigationFilterDraft::ModifiedChoice::age;
  draft.minimumAgeDays = "30";
  model.investigation().setInvestigationDraft(draft);
}

// Returns the failure text, or nothing on success. The steps build on one another: first the
// state, then a quick filter applied over it, then the naming sheet, which can use the filters
// that the state has saved.
std::optional<std::string> prepareSearchShotState(ViewerViewModel& model, SearchFilterWindow& window,
                                                  const ShotRequest& request) {
  const auto apply = [&](InvestigationQuickFilter::ID id) {
    window.panel().applyQuickFilter(*InvestigationQuickFilter::preset(id));
  };
  if (request.state == "draft") {
    applySearchShotDraft(model);
  } else if (request.state == "saved") {
    // Saving takes what is currently applied, so each preset is applied just before its name is
    // saved. The last preset is applied under highlight-only mode and left unsaved.
    apply(InvestigationQuickFilter::ID::videos);
    model.investigation().saveInvestigationFilter("Videos to archive");
    apply(InvestigationQuickFilter::ID::largestFiles);
    model.investigation().saveInvestigationFilter("Largest items");
    model.investigation().setInvestigationMode(InvestigationFilterMode::highlightOnly);
    apply(InvestigationQuickFilter::ID::last30Days);
  } else if (request.state == "errors") {
    InvestigationFilterDraft draft;
    // An age condition with no number of days cannot be applied, which brings up the first error.
    // Renaming a random id that belongs to no saved filter brings up the second.
    draft.modifiedChoice = InvestigationFilterDraft::ModifiedChoice::age;
    model.investigation().setInvestigationDraft(draft);
    model.investigation().applyInvestigationDraft(*model.investigation().investigationMode);
    model.investigation().renameSavedInvestigationFilter(Uuid::random(), "Gone");
  } else if (!request.state.empty()) {
    return "the search scenario's states are draft, saved and errors";
  }
  if (const auto& id = request.viewer.quickFilter) {
    const auto preset = fromRawValue<InvestigationQuickFilter::ID>(*id);
    if (!preset) {
      return "--quick-filter wants a quick filter's id, such as last24Hours";
    }
    apply(*preset);
  }
  if (const auto& sheet = request.viewer.namingSheet) {
    if (*sheet == "rename") {
      // Renaming needs a saved filter to work on. The "saved" state has already made some; in
      // other states one is created here when the list is empty, so `front()` below has an
      // element.
      if (model.investigation().savedInvestigationFilters->empty()) {
        apply(InvestigationQuickFilter::ID::downloads);
        model.investigation().saveInvestigationFilter("Downloads");
      }
      window.panel().requestRename(model.investigation().savedInvestigationFilters->front());
    } else {
      window.panel().requestSave();
    }
    SavedFilterNamingDialog* shown = window.namingSheet();
    // The text is optional, and without a shown sheet it is ignored.
    if (const auto& text = request.viewer.namingText; text && shown != nullptr) {
      if (QLineEdit* field = shown->nameField()) {
        field->setText(QString::fromStdString(*text));
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<QImage, std::string> renderSearchFilterShot(const ShotRequest& request) {
  ShotRequest viewer = request;
  viewer.viewer.searchFilter = true;
  return renderViewerShot(viewer);
}

std::expected<QImage, std::string> grabSearchFilterShotWindow(ViewerWindowController& controller,
                                                              const ShotRequest& request) {
  // The action is tested first because triggering a disabled one opens nothing, which would
  // surface later as a less telling error.
  QAction* open = controller.action(ViewerCommand::searchAndFilter);
  if (!open || !open->isEnabled()) {
    return std::unexpected("the viewer cannot open its Search & Filter window");
  }
  open->trigger();
  SearchFilterWindow* window = nullptr;
  // The command hands back no window, so it is looked up by type among the application's top-level
  // widgets.
  for (QWidget* candidate : QApplication::topLevelWidgets()) {
    if (auto* search = dynamic_cast<SearchFilterWindow*>(candidate)) {
      window = search;
    }
  }
  if (!window) {
    return std::unexpected("the Search & Filter window did not open");
  }
  if (const auto size = request.configuration.viewerWindowSize) {
    window->resize(static_cast<int>(size->width), static_cast<int>(size->height));
  }
  const auto& model = controller.model();
  if (const auto failure = prepareSearchShotState(*model, *window, request)) {
    return std::unexpected(*failure);
  }
  // The wait starts after the state is set, because applying a filter is what starts a search.
  // Running out of time is an error, so a half-filled result list is not drawn.
  if (!runViewerShotLoopUntil([&] { return !*model->investigation().investigationIsLoading; }, 120'000)) {
    return std::unexpected("the search did not finish in time");
  }
  // The condition is never true, so this runs the loop for its whole allowance and lets finished
  // results reach the widgets. The return value carries no information here.
  runViewerShotLoopUntil([] { return false; }, 200);
  // The part of the form the state is about, scrolled into view.
  if (request.state == "draft") {
    window->form()->ensureWidgetVisible(window->editor()->textField(), 0, 120);
  } else if (request.state == "errors") {
    window->form()->ensureWidgetVisible(window->savedFilters()->errorBanner(), 0, 60);
  }
  // Gives the scrolled form a moment to settle before the grab.
  runViewerShotLoopUntil([] { return false; }, 50);
  QImage picture = window->grab().toImage();
  if (SavedFilterNamingDialog* sheet = window->namingSheet()) {
    // The sheet hangs from the window's top edge, centred, as a window-modal sheet does.
    const QImage face = sheet->grab().toImage();
    QPainter painter(&picture);
    // Image sizes are in device pixels while the painter works in logical ones. At ratio 2, a 1600
    // pixel picture is 800 wide and an 800 pixel sheet is 400, so the sheet starts at (800 - 400)
    // / 2 = 200.
    const double scale = picture.devicePixelRatio();
    const QPointF at((picture.width() / scale - face.width() / face.devicePixelRatio()) / 2, 0);
    // The dimming goes on before the sheet, so the window looks inactive and the sheet keeps its
    // full colours.
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 60));
    painter.drawImage(at, face);
  }
  return picture;
}

}  // namespace quorrel
