#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "Quorrel/duplicates/DuplicateAnalysisHost.h"
#include "Quorrel/duplicates/DuplicateAnalysisViewerLink.h"
#include "Quorrel/duplicates/DuplicateAnalysisViewModel.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

class DuplicateAnalysisView;

// The "Verified Duplicates" window of one root path: built hidden around a fresh view state, at
// the one frame remembered for every root (else centred), and following the viewer open on the
// path through its link. Main queue only.
class DuplicateAnalysisWindowController final : public QObject {
 public:
  static constexpr std::string_view frameKey = "Quorrel.VerifiedDuplicates";
  static constexpr QSize contentSize{1040, 720};
  static constexpr QSize minimumSize{780, 560};

  struct Services {
    Executor& mainQueue;
    std::shared_ptr<DuplicateAnalysisHost> host;
    std::shared_ptr<const DuplicateFileMetadataReading> metadataReader;
    std::shared_ptr<UserDefaults> defaults;  // none: the frame is not remembered
    // Under the test harness the window is shown but never raised nor made the key window.
    bool underTestHarness = false;
  };

  DuplicateAnalysisWindowController(Services services, std::string rootPath,
                                    std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink);
  ~DuplicateAnalysisWindowController() override;

  // Shows the window, raises it and makes it the key window (only shows it under the harness).
  void bringToFront();
  void closeWindow();
  // Called once, as the window closes.
  void setOnWindowWillClose(std::function<void()> closed) { onWindowWillClose_ = std::move(closed); }

  const std::string& rootPath() const { return rootPath_; }
  const std::shared_ptr<DuplicateAnalysisViewerLink>& viewerLink() const { return viewerLink_; }
  const std::shared_ptr<DuplicateAnalysisViewModel>& model() const { return model_; }
  QWidget* window() const { return window_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeWindow();
  void saveFrame();

  const std::string rootPath_;
  const std::shared_ptr<DuplicateAnalysisViewerLink> viewerLink_;
  std::shared_ptr<UserDefaults> defaults_;
  const bool underTestHarness_;
  std::shared_ptr<DuplicateAnalysisViewModel> model_;
  QPointer<QWidget> window_;
  bool closed_ = false;
  bool frameFitted_ = false;  // the framed window was taken back inside the screen, if it had to be
  std::function<void()> onWindowWillClose_;
};

}  // namespace quorrel
