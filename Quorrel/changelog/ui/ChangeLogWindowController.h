#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/viewer/model/ViewerChangeLogEntry.h"
#include "Quorrel/viewer/window/ViewerAuxiliaryWindows.h"

namespace quorrel {

class ChangeLogView;

// The item Space previews in the change log: the selected row's, while it leads anywhere.
struct ChangeLogPreviewSelection {
  std::optional<std::string> path;
};

// The "Changes — <root>" window of one viewer. Selecting a row reveals its item in the viewer
// (no history step) and makes it what Space previews; activating one goes to `onSelect`. While
// shown it watches the app's key presses: Space without Shift, Ctrl, Alt or Meta, in this window,
// with the list focused and a previewable row selected, previews that row; every other key
// passes. Closing hides the window and stops the watching; presenting again shows the same one.
// Main queue only.
class ChangeLogWindowController final : public QObject, public ViewerAuxiliaryWindow {
 public:
  static constexpr int contentWidth = 860;
  static constexpr int contentHeight = 560;
  static constexpr int minimumWidth = 720;
  static constexpr int minimumHeight = 440;

  ChangeLogWindowController(ViewerViewModel& model, const std::string& rootPath,
                            std::function<void(const ViewerChangeLogEntry&)> onSelect,
                            std::function<void(const std::string& path)> preview);
  ~ChangeLogWindowController() override;

  void present(const std::optional<std::string>& bandID) override;
  void close() override;

  void installQuickLookKeyMonitor();
  void removeQuickLookKeyMonitor();
  bool hasQuickLookKeyMonitor() const { return monitorInstalled_; }

  QWidget* window() const { return window_; }
  ChangeLogView* view() const { return view_; }
  const ChangeLogPreviewSelection& previewSelection() const { return *previewSelection_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void selectionChanged(const std::optional<ViewerChangeLogEntry>& entry);
  bool previewOnSpace(QObject* watched, const QKeyEvent& key) const;

  ViewerViewModel& model_;
  std::function<void(const std::string&)> preview_;
  std::shared_ptr<ChangeLogPreviewSelection> previewSelection_ = std::make_shared<ChangeLogPreviewSelection>();
  QPointer<QWidget> window_;
  ChangeLogView* view_ = nullptr;
  bool monitorInstalled_ = false;
};

// The viewer's change log factory: each window's select handler reveals the item in the viewer
// with a history step and brings the viewer to the front through `bringViewerToFront`.
ViewerAuxiliaryWindows::Factory changeLogWindowFactory(std::function<void(const std::string& path)> preview,
                                                       std::function<void()> bringViewerToFront);

}  // namespace quorrel
