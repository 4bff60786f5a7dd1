#include "tools/quorrel-ui-shot/PreviewShot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "Quorrel/viewer/browsers/ui/QuickLookPreviewWindow.h"
#include "core/scanner/ScanIOControl.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

// A read that is never cancelled: the shot waits for the whole content.
struct PreviewShotReadControl final : ScanIOControl {
  void sendHeartbeat() const override {}
  bool active() const override { return true; }
};

}  // namespace

std::expected<QImage, std::string> renderPreviewShot(const ShotRequest& request) {
  if (!request.previewFile) {
    return std::unexpected("the preview widget needs --preview-file FILE");
  }
  MainQueue& mainQueue = MainQueue::shared();
  bindMainQueueToEventLoop(mainQueue);
  QuickLookPreviewWindow panel(mainQueue);
  panel.showPanel(*request.previewFile);
  // The panel's own read is posted; the shot draws what that read gives, read here at once.
  panel.showContent(QuickLookPreviewWindow::readContent(*request.previewFile, PreviewShotReadControl()));
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 200) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QWidget* window = panel.window();
  if (window == nullptr) {
    return std::unexpected("the preview panel could not be drawn");
  }
  return window->grab().toImage();
}

}  // namespace quorrel
