#pragma once

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/viewer/visualizations/GrowthViewState.h"
#include "Quorrel/viewer/visualizations/ui/AggregateViewSupport.h"

namespace quorrel {

class GrowthListModel;

// The Growth visualisation of a viewer window: the zoomed folder's largest increases and decreases
// since the location's starting scan, side by side, under the starting scan's date, the total
// change and the button that replaces the starting scan; or the panel asking for a starting scan,
// the comparison's progress or its failure, under the banner of a failed starting-scan step. It
// computes nothing: it asks the model for the comparison and draws what the model publishes.
// Main queue only.
class GrowthView final : public QWidget {
 public:
  GrowthView(std::shared_ptr<ViewerViewModel> model, AggregateViewEnvironment environment, QWidget* parent);
  ~GrowthView() override;

  void setHooks(AggregateViewHooks hooks) { hooks_ = std::move(hooks); }
  // Follows the model: asks for the comparison when the folder, the tree or the starting scan
  // changed, and redraws.
  void refresh();

  GrowthViewState::MainContent content() const { return content_; }
  QWidget* banner() const { return banner_; }
  QPushButton* panelButton() const { return panelButton_; }
  QPushButton* headerButton() const { return headerButton_; }
  QListView* list(GrowthViewState::Column column) const;
  const GrowthViewState& state() const { return state_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ColumnWidgets {
    QStackedWidget* pages = nullptr;
    QListView* list = nullptr;
    GrowthListModel* rows = nullptr;
    QLabel* none = nullptr;
  };

  // What the comparison on show depends on: a change of any asks for it again.
  struct ComparisonInputs {
    std::string zoomedPath;
    std::uint64_t indexVersion = 0;
    std::optional<Timestamp> startingScanDate;
    friend bool operator==(const ComparisonInputs&, const ComparisonInputs&) = default;
  };
  ComparisonInputs comparisonInputs() const;
  QWidget* makeBanner();
  QWidget* makeChoosePanel();
  QWidget* makeUnavailablePanel();
  QWidget* makeResults();
  QWidget* makeColumn(GrowthViewState::Column column, const QString& title);
  void request();
  GrowthViewState::Gate gate() const;
  void refreshButtons();
  void refreshResults();
  void listSelectionChanged(GrowthViewState::Column column);
  const std::vector<GrowthEntry>& entries(GrowthViewState::Column column) const;
  ColumnWidgets& widgets(GrowthViewState::Column column);

  std::shared_ptr<ViewerViewModel> model_;
  AggregateViewEnvironment environment_;
  AggregateViewHooks hooks_;
  AggregateViewActions actions_;
  GrowthViewState state_;
  GrowthViewState::MainContent content_ = GrowthViewState::MainContent::chooseStartingScan;
  std::optional<ComparisonInputs> seenComparison_;
  std::optional<std::string> seenSelection_;
  std::vector<GrowthEntry> growers_;
  std::vector<GrowthEntry> shrinkers_;
  bool applyingSelection_ = false;
  QWidget* banner_ = nullptr;
  QLabel* bannerTitle_ = nullptr;
  QLabel* bannerExplanation_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* choose_ = nullptr;
  QWidget* unavailable_ = nullptr;
  QWidget* comparing_ = nullptr;
  QWidget* results_ = nullptr;
  QPushButton* panelButton_ = nullptr;
  QPushButton* headerButton_ = nullptr;
  QLabel* panelGate_ = nullptr;
  QLabel* headerGate_ = nullptr;
  QLabel* dateLabel_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  QWidget* note_ = nullptr;
  QStackedWidget* resultPages_ = nullptr;
  QWidget* columns_ = nullptr;
  QLabel* noEntries_ = nullptr;
  ColumnWidgets growersColumn_;
  ColumnWidgets shrinkersColumn_;
  std::vector<NotificationObserverToken> observers_;
};

}  // namespace quorrel
