#pragma once

#include <QListView>
#include <QStackedWidget>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/preferences/LeaderboardRowDesign.h"
#include "Quorrel/viewer/visualizations/LeaderboardViewState.h"
#include "Quorrel/viewer/visualizations/ui/AggregateViewSupport.h"

namespace quorrel {

class LeaderboardListModel;

// The Largest Files visualisation of a viewer window: the largest files below the zoomed folder,
// ranked, in a table or a bar design, narrowed or dimmed by the active search. It asks the model
// for its rows and draws what the model publishes; the count, design and colours follow the
// settings. Main queue only.
class LeaderboardView final : public QWidget {
 public:
  LeaderboardView(std::shared_ptr<ViewerViewModel> model, AggregateViewEnvironment environment, QWidget* parent);
  ~LeaderboardView() override;

  void setHooks(AggregateViewHooks hooks) { hooks_ = std::move(hooks); }
  // Follows the model: asks for rows when the folder or the tree changed, and redraws.
  void refresh();

  QListView* list() const { return list_; }
  QString headerText() const;
  LeaderboardRowDesign rowDesign() const { return design_; }
  std::int64_t count() const { return count_; }
  bool showsSelectionNote() const;
  // What fills the content area now.
  LeaderboardViewState::Content content() const { return content_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void request();
  void readSettings();
  void listSelectionChanged();

  std::shared_ptr<ViewerViewModel> model_;
  AggregateViewEnvironment environment_;
  AggregateViewHooks hooks_;
  AggregateViewActions actions_;
  std::int64_t count_;
  LeaderboardRowDesign design_;
  ColorTheme theme_;
  std::optional<std::string> requestedPath_;
  std::optional<std::uint64_t> requestedVersion_;
  std::vector<LeaderboardRowModel> filtered_;
  LeaderboardViewState::Content content_ = LeaderboardViewState::Content::progress;
  bool applyingSelection_ = false;
  QLabel* header_ = nullptr;
  QWidget* note_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QListView* list_ = nullptr;
  LeaderboardListModel* rows_ = nullptr;
  AggregateEmptyPanel* empty_ = nullptr;
  QWidget* progress_ = nullptr;
  std::vector<NotificationObserverToken> observers_;
};

}  // namespace quorrel
