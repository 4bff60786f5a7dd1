/*
 * Opens the Age & Size window through the viewer's own menu action, waits for the analysis to
 * settle and grabs the window. The entry point only sets a flag on a copy of the request and hands
 * it to the viewer shot.
 */
#include "tools/quorrel-ui-shot/AgeSizeShot.h"

#include <QAction>
#include <QApplication>

#include "Quorrel/agesize/ui/AgeSizeAnalysisWindow.h"
#include "Quorrel/viewer/content/ui/ViewerWindowController.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "tools/quorrel-ui-shot/ViewerShot.h"

namespace quorrel {

std::expected<QImage, std::string> renderAgeSizeShot(const ShotRequest& request) {
  ShotRequest viewer = request;
  viewer.viewer.ageSize = true;
  return renderViewerShot(viewer);
}

std::expected<QImage, std::string> grabAgeSizeShotWindow(ViewerWindowController& controller,
                                                         const ShotRequest& request) {
  QAction* open = controller.action(ViewerCommand::ageSizeAnalysis);
  if (!open || !open->isEnabled()) {
    return std::unexpected("the viewer cannot open its Age & Size window");
  }
  open->trigger();
  // The action returns no window, so it is looked up by type among the application's top-level
  // widgets.
  AgeSizeAnalysisWindow* window = nullptr;
  for (QWidget* candidate : QApplication::topLevelWidgets()) {
    if (auto* ageSize = dynamic_cast<AgeSizeAnalysisWindow*>(candidate)) {
      window = ageSize;
    }
  }
  if (!window) {
    return std::unexpected("the Age & Size window did not open");
  }
  if (const auto size = request.configuration.viewerWindowSize) {
    window->resize(static_cast<int>(size->width), static_cast<int>(size->height));
  }
  if (request.viewer.ageSizeMetric == "fileCount") {
    window->setMetric(AgeSizeMetric::fileCount);
  }
  // Both must hold: the window has left its analyzing state and the model has finished loading.
  const auto& model = controller.model();
  const bool settled = runViewerShotLoopUntil(
      [&] { return window->contentState() != AgeSizeContentState::analyzing && !*model->ageSizeAnalysisIsLoading; },
      120'000);
  if (!settled) {
    return std::unexpected("the age and size analysis did not finish in time");
  }
  // The condition is never true, so the loop runs for its whole limit and pending drawing can
  // finish before the grab.
  runViewerShotLoopUntil([] { return false; }, 100);
  return window->grab().toImage();
}

}  // namespace quorrel
