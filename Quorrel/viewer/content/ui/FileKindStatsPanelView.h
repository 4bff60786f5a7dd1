#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/viewer/content/FileKindStatsPanel.h"
#include "Quorrel/viewer/content/ui/ViewerSlotFactories.h"
#include "Quorrel/viewer/visualizations/ui/AggregateViewSupport.h"
#include "core/analysis/query/records/InvestigationMatch.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationToken.h"

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;

namespace quorrel {

class ViewerViewModel;

// The side panel that breaks the zoomed folder down by file kind, and lists one kind's files
// while a kind is chosen. Draws the model's published state and forwards the user's choices.
class FileKindStatsPanelView final : public QWidget {
 public:
  FileKindStatsPanelView(std::shared_ptr<ViewerViewModel> model, AggregateViewEnvironment environment,
                         QWidget* parent = nullptr);

  // Reads the model again (the panel does so on every change of it, one turn later).
  void refresh();
  // Reads the stored colour theme again; an absent or unknown name is the casino theme.
  void reloadColorTheme();
  ColorTheme colorTheme() const { return colorTheme_; }
  const FileKindStatsPanel& state() const { return state_; }

  // What tests and the screenshot tool look at.
  QListView* aggregateList() const { return aggregateList_; }
  QListView* constituentList() const { return constituentList_; }
  QString summaryCaption() const;   // the empty or progress caption; empty while rows show
  QString constituentCaption() const;  // the body's caption or error text; empty while rows show
  QWidget* constituentPage() const { return constituentPage_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildSummary();
  QWidget* buildConstituents();
  QWidget* buildConstituentControls(QWidget* page);
  QWidget* buildConstituentFooter(QWidget* page);
  void scheduleRefresh();
  void refreshSummary();
  void refreshConstituents();
  void refreshConstituentRows();
  void refreshFooter();
  void aggregateSelectionChanged();
  void constituentSelectionChanged();
  void showSortMenu();

  std::shared_ptr<ViewerViewModel> model_;
  AggregateViewEnvironment environment_;
  AggregateViewHooks hooks_;
  AggregateViewActions actions_;
  FileKindStatsPanel state_;
  ColorTheme colorTheme_ = ColorTheme::casino;
  ObservationToken modelChanges_;
  std::vector<NotificationObserverToken> observers_;
  bool refreshPending_ = false;
  bool updatingSelection_ = false;

  QStackedWidget* pages_ = nullptr;
  QStackedWidget* summaryBody_ = nullptr;
  QListView* aggregateList_ = nullptr;
  QStandardItemModel* aggregateRows_ = nullptr;
  QLabel* emptyCaption_ = nullptr;
  QWidget* analyzing_ = nullptr;
  std::vector<FileKindStatsRow> shownStats_;
  std::optional<ColorTheme> shownTheme_;

  QWidget* constituentPage_ = nullptr;
  QLabel* kindSwatch_ = nullptr;
  QLabel* kindTitle_ = nullptr;
  QToolButton* scopeButtons_[2] = {nullptr, nullptr};
  QCheckBox* usesFilter_ = nullptr;
  QLabel* summaryLine_ = nullptr;
  QToolButton* sortMenu_ = nullptr;
  QToolButton* sortDirection_ = nullptr;
  QStackedWidget* constituentBody_ = nullptr;
  QWidget* errorState_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* finding_ = nullptr;
  QLabel* noMatch_ = nullptr;
  QWidget* rowsPage_ = nullptr;
  QWidget* selectionNote_ = nullptr;
  QListView* constituentList_ = nullptr;
  QStandardItemModel* constituentRows_ = nullptr;
  std::vector<InvestigationMatch> shownRows_;
  QWidget* loadingMore_ = nullptr;
  QPushButton* loadMore_ = nullptr;
  QWidget* retryLine_ = nullptr;
  QLabel* retryText_ = nullptr;
  QLabel* limitNote_ = nullptr;
};

// `factories` with the File Kinds panel beside the visualisation.
ViewerSlotFactories withViewerFileKindPanel(ViewerSlotFactories factories, AggregateViewEnvironment environment);

}  // namespace quorrel
