#pragma once

#include <QFrame>

#include <functional>

#include "Quorrel/viewer/content/FirstScanLesson.h"

class QLabel;
class QToolButton;

namespace quorrel {

// The lesson panel above the visualisation: how to read the active kind in the stored colour
// mode, how to move around in it, a link to Help and a dismiss button. Its texts follow
// setVisualization. Main queue only.
class FirstScanLessonView final : public QFrame {
 public:
  FirstScanLessonView(std::function<void()> onDismiss, std::function<void()> onMoreHelp, QWidget* parent = nullptr);

  void setVisualization(VisualizationKind kind, SemanticColorMode colorMode);

  QLabel* explanationLabel() const { return explanation_; }
  QLabel* navigationLabel() const { return navigation_; }
  QToolButton* dismissButton() const { return dismiss_; }

 private:
  QLabel* explanation_ = nullptr;
  QLabel* navigation_ = nullptr;
  QToolButton* dismiss_ = nullptr;
};

}  // namespace quorrel
