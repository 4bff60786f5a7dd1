#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "Quorrel/analysiswindows/DuplicateAnalysisViewerLink.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

// The "Verified Duplicates" window of one root path, following the viewer open on that path
// through its link: it says whether a viewer's scan backs it. Main queue only.
class DuplicateAnalysisWindowController final : public QObject {
 public:
  static constexpr std::string_view noViewerText = "Open this folder's viewer to analyse its duplicates.";
  static constexpr std::string_view viewerText = "Verified duplicates of the scan shown in this folder's viewer.";

  DuplicateAnalysisWindowController(std::string rootPath, std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink);
  ~DuplicateAnalysisWindowController() override;

  // Shows the window, raises it and makes it the key window.
  void bringToFront();
  void closeWindow();
  // Called once, as the window closes.
  void setOnWindowWillClose(std::function<void()> closed) { onWindowWillClose_ = std::move(closed); }

  const std::string& rootPath() const { return rootPath_; }
  const std::shared_ptr<DuplicateAnalysisViewerLink>& viewerLink() const { return viewerLink_; }
  QWidget* window() const { return window_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showLinkState();

  const std::string rootPath_;
  const std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink_;
  QPointer<QWidget> window_;
  QLabel* state_ = nullptr;
  ObservationToken linkChanges_;
  bool refreshPending_ = false;  // once for a burst of the viewer's changes
  bool closed_ = false;
  std::function<void()> onWindowWillClose_;
};

}  // namespace quorrel
