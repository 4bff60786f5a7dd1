#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "Quorrel/agesize/AgeSizeAnalysisReport.h"
#include "Quorrel/agesize/AgeSizeAnalysisViewer.h"
#include "platform/observation/ObservationToken.h"

class QButtonGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace quorrel {

class AgeSizeDensityGridView;
class AgeSizeDistributionView;
class AgeSizeOutlierList;
class SecondaryCompletenessStatusChip;

// The Age & Size window of one viewer: quick findings and the grid's measure in the header, then
// the report of the analysis of the zoomed folder, or what stands in for it while the scan runs,
// while the analysis runs or when it failed. It computes nothing: it asks its viewer and draws
// what the viewer publishes; every cell, bucket and finding acts on the viewer.
class AgeSizeAnalysisWindow final : public QWidget {
 public:
  static constexpr int defaultWidth = 980;
  static constexpr int defaultHeight = 760;
  static constexpr int minimumWidth = 760;
  static constexpr int minimumHeight = 560;

  using MakeItemMenu = std::function<QMenu*(const std::string& path, QWidget* parent)>;

  AgeSizeAnalysisWindow(std::shared_ptr<AgeSizeAnalysisViewer> viewer, MakeItemMenu makeItemMenu,
                        QWidget* parent = nullptr);
  ~AgeSizeAnalysisWindow() override;

  // Shows the window and brings it to the front.
  void present();

  AgeSizeMetric currentMetric() const { return metric_; }
  void setMetric(AgeSizeMetric metric);
  AgeSizeContentState contentState() const { return state_; }
  // The report on screen; none unless the content is the report.
  const AgeSizeAnalysisReport* report() const { return report_.get(); }
  AgeSizeDensityGridView* grid() const { return grid_; }
  AgeSizeOutlierList* largestFiles() const { return largest_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeHeader();
  QWidget* makeReport();
  QWidget* makePlaceholder(const QString& symbol, const QString& title, QLabel** description);
  QWidget* makeCard(const char* symbol, const QString& title, QLabel** value);
  QToolButton* makeQuickFindings();
  QWidget* makeMetricControl();
  QWidget* makeLegend();

  AgeSizeAnalysisRequestTrigger::Inputs requestInputs() const;
  void scheduleRefresh();
  void refresh();
  void showReport(const AgeSizeAnalysisResult& result);
  void applyReport();
  void paintLegend();

  std::shared_ptr<AgeSizeAnalysisViewer> viewer_;
  MakeItemMenu makeItemMenu_;
  AgeSizeAnalysisRequestTrigger trigger_;
  AgeSizeMetric metric_ = AgeSizeMetric::allocatedBytes;
  AgeSizeContentState state_ = AgeSizeContentState::analyzing;
  std::shared_ptr<const AgeSizeAnalysisResult> shownResult_;
  std::shared_ptr<const AgeSizeAnalysisReport> report_;
  ObservationToken viewerChanges_;
  bool refreshPending_ = false;

  QLabel* pathLabel_ = nullptr;
  SecondaryCompletenessStatusChip* chip_ = nullptr;
  QProgressBar* updating_ = nullptr;
  QButtonGroup* metricButtons_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* scanIncomplete_ = nullptr;
  QWidget* unavailable_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* analyzing_ = nullptr;
  QWidget* reportPage_ = nullptr;
  QLabel* filesValue_ = nullptr;
  QLabel* allocatedValue_ = nullptr;
  QLabel* referenceValue_ = nullptr;
  QWidget* legend_ = nullptr;
  QLabel* legendTitle_ = nullptr;
  QLabel* legendBar_ = nullptr;
  QScrollArea* gridScroll_ = nullptr;
  AgeSizeDensityGridView* grid_ = nullptr;
  AgeSizeDistributionView* ageDistribution_ = nullptr;
  AgeSizeDistributionView* sizeDistribution_ = nullptr;
  AgeSizeOutlierList* largest_ = nullptr;
  AgeSizeOutlierList* oldest_ = nullptr;
  QLabel* invalidLine_ = nullptr;
};

}  // namespace quorrel
