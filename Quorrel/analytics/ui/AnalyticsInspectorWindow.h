#pragma once

#include <QWidget>

#include <memory>

#include "Quorrel/analytics/AnalyticsInspectorModel.h"
#include "platform/observation/ObservationToken.h"

class QButtonGroup;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quorrel {

// The "Analytics Data" window: the filter, the list of signals and the selected one's JSON.
// Closing only hides it; the presenter keeps it with its filter and selection.
class AnalyticsInspectorWindow final : public QWidget {
 public:
  explicit AnalyticsInspectorWindow(std::shared_ptr<AnalyticsController> analytics, QWidget* parent = nullptr);
  ~AnalyticsInspectorWindow() override;

  AnalyticsInspectorModel& model() { return model_; }
  void copyVisibleRecords();
  void copySelectedJSON();

 private:
  void refresh();

  AnalyticsInspectorModel model_;
  QButtonGroup* filter_ = nullptr;
  QListWidget* records_ = nullptr;
  QLabel* detailTitle_ = nullptr;
  QPushButton* copyJSON_ = nullptr;
  QPlainTextEdit* json_ = nullptr;
  ObservationToken modelChanged_;
};

// Makes the window on first use and keeps it; each show() fronts it and asks for a fresh snapshot.
class AnalyticsInspectorPresenter {
 public:
  AnalyticsInspectorPresenter(std::shared_ptr<AnalyticsController> analytics, bool underTestHarness);
  ~AnalyticsInspectorPresenter();

  void show();
  AnalyticsInspectorWindow* window() const { return window_.get(); }

 private:
  std::shared_ptr<AnalyticsController> analytics_;
  bool underTestHarness_;
  std::unique_ptr<AnalyticsInspectorWindow> window_;
};

}  // namespace quorrel
