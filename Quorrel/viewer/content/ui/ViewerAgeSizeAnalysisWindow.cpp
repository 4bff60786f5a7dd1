/*
 * Connects the Age & Size window to one viewer and looks after the window's place on screen. The
 * factory builds an adapter over the viewer's model, an item menu factory and the window, places
 * the window, and wraps it as an auxiliary window that owns it. Reads and requests from the window
 * pass through the adapter, which locks a weak pointer on each call, so an open window does not
 * keep its viewer's model alive. The frame is read once at placement and written back by an event
 * filter as the window changes.
 */
#include "Quorrel/viewer/content/ui/ViewerAgeSizeAnalysisWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "Quorrel/agesize/ui/AgeSizeAnalysisWindow.h"
#include "Quorrel/viewer/content/ui/ViewerItemMenu.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ViewerWindowFrameStore.h"
#include "Quorrel/viewer/window/ViewerWindowPlacement.h"

namespace quorrel {
namespace {

// Used for both reading and writing the frame. Since the viewers' windows share it, the one moved
// or resized last decides where the next one opens.
constexpr std::string_view kAgeSizeFrameKey = "Quorrel.AgeSizeAnalysis";

class ViewerAgeSizeAnalysisViewer final : public AgeSizeAnalysisViewer {
 public:
  // The model must already be owned by a shared_ptr: otherwise weak_from_this() is empty and this
  // adapter answers as if the viewer were gone.
  explicit ViewerAgeSizeAnalysisViewer(ViewerViewModel& model) : model_(model.weak_from_this()) {}

  // The reference points into the model while it lives, and the lock ends on return, so a caller
  // must not keep it beyond the model's life.
  ObjectWillChange& viewerWillChange() override {
    const auto live = model_.lock();
    return live ? live->objectWillChange : orphanWillChange_;
  }
  std::string rootPath() const override { return read([](auto& m) { return *m.rootPath; }, std::string()); }
  std::string zoomedPath() const override {
    return read([](auto& m) { return *m.navigation().treemapZoomedPath; }, std::string());
  }
  bool isScanComplete() const override {
    return read([](auto& m) { return *m.scanState == ViewerScanState::complete; }, false);
  }
  std::uint64_t snapshotIndexVersion() const override {
    return read([](auto& m) { return *m.snapshotIndexVersion; }, std::uint64_t{0});
  }
  // Returned by reference, so the fallback has to be a member: a temporary empty optional would be
  // gone before the caller could look at it.
  const std::optional<AgeSizeAnalysisResult>& analysis() const override {
    const auto live = model_.lock();
    return live ? *live->ageSizeAnalysis : noResult_;
  }
  // Locks by hand because read() would deduce its return type from a bare std::nullopt and could
  // not carry a string.
  std::optional<std::string> analysisScopePath() const override {
    const auto live = model_.lock();
    return live ? *live->ageSizeAnalysisScopePath : std::nullopt;
  }
  bool isAnalysisLoading() const override { return read([](auto& m) { return *m.ageSizeAnalysisIsLoading; }, false); }
  std::optional<std::string> analysisError() const override {
    const auto live = model_.lock();
    return live ? *live->ageSizeAnalysisError : std::nullopt;
  }
  SecondaryCompletenessStatus completenessStatus() override {
    const auto live = model_.lock();
    // A closed viewer has no evidence: the chip says so for this surface, not for a default one.
    constexpr auto surface = SecondaryCompletenessSurface::ageSize;
    return live ? live->secondaryCompletenessStatus(surface) : SecondaryCompletenessStatus::make(surface, {});
  }

  void requestAnalysis(const std::string& scopePath) override {
    act([&](ViewerViewModel& m) { m.requestAgeSizeAnalysis(scopePath); });
  }
  void showLargeOldFiles(std::int64_t minimumBytes, double notModifiedForDays) override {
    act([&](ViewerViewModel& m) { m.investigation().showLargeOldFiles(minimumBytes, notModifiedForDays); });
  }
  void showRecentlyModifiedFiles(double withinDays) override {
    act([&](ViewerViewModel& m) { m.investigation().showRecentlyModifiedFiles(withinDays); });
  }
  void showGrowth() override { act([](ViewerViewModel& m) { m.navigation().showVisualization(VisualizationKind::growth); }); }
  // False means either that the viewer is gone or that the model itself answered false; the caller
  // cannot tell them apart.
  bool showFilesInBins(const std::optional<FileAgeBinDefinition>& age,
                       const std::optional<FileSizeBinDefinition>& size) override {
    const auto live = model_.lock();
    return live && live->investigation().showFilesInAgeSizeBins(age, size);
  }
  void revealInFileBrowser(const std::string& path, bool suppressHistory) override {
    act([&](ViewerViewModel& m) {
      m.navigation().revealInFileBrowser(path, suppressHistory ? ViewerViewModel::SelectionHistoryPolicy::transient
                                                  : ViewerViewModel::SelectionHistoryPolicy::committed);
    });
  }

 private:
  // The return type comes from the fallback alone, so the fallback must have the full type: a
  // plain 0 for the index version would narrow it to int. The local strong pointer holds the model
  // until the reader has finished, and the value is returned as a copy.
  template <typename Read, typename Value>
  Value read(Read reader, Value fallback) const {
    const auto live = model_.lock();
    return live ? reader(*live) : fallback;
  }
  // Drops the request silently once the model is gone.
  template <typename Action>
  void act(Action action) {
    if (const auto live = model_.lock()) {
      action(*live);
    }
  }

  std::weak_ptr<ViewerViewModel> model_;
  // Stands in for the model's signal after the viewer closes, so subscribing still has a valid
  // target; this class does not fire it.
  ObjectWillChange orphanWillChange_;
  std::optional<AgeSizeAnalysisResult> noResult_;
};

std::optional<WindowRect> storedAgeSizeFrame(const UserDefaults& defaults) {
  return storedWindowFrame(defaults.object(kAgeSizeFrameKey));
}

// Keeps the window's frame under the shared key as it moves and resizes.
class AgeSizeFrameTracker final : public QObject {
 public:
  // The window is the parent, so Qt deletes the tracker with it and the window_ reference needs no
  // separate cleanup.
  AgeSizeFrameTracker(QWidget& window, std::shared_ptr<UserDefaults> defaults)
      : QObject(&window), window_(window), defaults_(std::move(defaults)) {
    window.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Changes to a hidden window are not stored, so placing it before it is shown does not
    // overwrite the shared frame.
    if (watched == &window_ && window_.isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
      // geometry() leaves out the title bar, just as setGeometry() does at placement. Mixing in
      // frameGeometry() would shift the window by the title bar's height at each reopening.
      const QRect frame = window_.geometry();
      defaults_->set(std::string(kAgeSizeFrameKey), DefaultsValue::Dictionary{{"x", double(frame.x())},
                                                                              {"y", double(frame.y())},
                                                                              {"width", double(frame.width())},
                                                                              {"height", double(frame.height())}});
    }
    // Lets the event go on to the window; true would swallow its moves and resizes.
    return false;
  }

 private:
  QWidget& window_;
  std::shared_ptr<UserDefaults> defaults_;
};

// Takes the stored frame, or a centred default, and fits it to the screen before applying it,
// since a stored frame may come from a display that is larger or no longer attached.
void placeAgeSizeWindow(QWidget& window, const std::shared_ptr<UserDefaults>& defaults) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  const ViewerWindowPlacement::Size minimum{AgeSizeAnalysisWindow::minimumWidth, AgeSizeAnalysisWindow::minimumHeight};
  std::optional<WindowRect> frame = defaults ? storedAgeSizeFrame(*defaults) : std::nullopt;
  if (!frame) {
    // With 1920 × 1080 available at the origin, the integer centre is (959, 539), so a 980 × 760
    // window starts at (469, 159).
    frame = WindowRect{available.center().x() - AgeSizeAnalysisWindow::defaultWidth / 2.0,
                       available.center().y() - AgeSizeAnalysisWindow::defaultHeight / 2.0,
                       AgeSizeAnalysisWindow::defaultWidth, AgeSizeAnalysisWindow::defaultHeight};
  }
  if (screen) {
    frame = ViewerWindowPlacement::fit(*frame, {double(available.x()), double(available.y()), double(available.width()),
                                                double(available.height())},
                                       minimum);
  }
  window.setGeometry(static_cast<int>(frame->x), static_cast<int>(frame->y), static_cast<int>(frame->width),
                     static_cast<int>(frame->height));
  // Installed after setGeometry(), so the placement itself is not tracked. Without a store nothing
  // is remembered.
  if (defaults) {
    new AgeSizeFrameTracker(window, defaults);
  }
}

class AgeSizeAuxiliaryWindow final : public ViewerAuxiliaryWindow {
 public:
  explicit AgeSizeAuxiliaryWindow(std::unique_ptr<AgeSizeAnalysisWindow> window) : window_(std::move(window)) {}

  // The argument is ignored: presenting brings up the same window whatever is passed.
  void present(const std::optional<std::string>&) override { window_->present(); }
  void close() override { window_->close(); }

 private:
  std::unique_ptr<AgeSizeAnalysisWindow> window_;
};

}  // namespace

std::shared_ptr<AgeSizeAnalysisViewer> makeAgeSizeAnalysisViewer(ViewerViewModel& model) {
  return std::make_shared<ViewerAgeSizeAnalysisViewer>(model);
}

// The services live inside the returned function and are copied from on each call, so one factory
// can serve many viewers.
ViewerAuxiliaryWindows::Factory ageSizeAnalysisWindowFactory(AgeSizeAnalysisWindowServices services) {
  return [services = std::move(services)](ViewerViewModel& model) -> std::unique_ptr<ViewerAuxiliaryWindow> {
    auto makeItemMenu = viewerItemMenuFactory(model.weak_from_this(), services.offersCompression, services.preview);
    auto window = std::make_unique<AgeSizeAnalysisWindow>(makeAgeSizeAnalysisViewer(model), std::move(makeItemMenu));
    placeAgeSizeWindow(*window, services.frames);
    return std::make_unique<AgeSizeAuxiliaryWindow>(std::move(window));
  };
}

}  // namespace quorrel
