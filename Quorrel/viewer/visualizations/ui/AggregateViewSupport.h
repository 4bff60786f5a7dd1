#pragma once

#include <QColor>
#include <QLabel>
#include <QListView>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/search/InvestigationPresentationState.h"
#include "Quorrel/viewer/window/NodeContextMenu.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

class ViewerViewModel;

// What the heat map, Largest Files and Growth views share: the window's services, the hooks a
// host may add, the viewer's tap, selection and action handling, and a few pieces of chrome.
struct AggregateViewEnvironment {
  Clock& clock;
  Executor& mainQueue;
  NotificationCenter& notifications;
  std::shared_ptr<UserDefaults> settings;
};

struct AggregateViewHooks {
  std::function<InvestigationPresentationState()> investigation;  // none: no search active
  std::function<NodeContextMenu::Environment()> menuEnvironment;  // none: this run's defaults
};

// The viewer's handling of the three views' events, for one window's model.
class AggregateViewActions {
 public:
  AggregateViewActions(std::shared_ptr<ViewerViewModel> model, const AggregateViewHooks* hooks)
      : model_(std::move(model)), hooks_(hooks) {}

  // Opens the item: selects it in the file browser, with a history entry.
  void tap(const std::string& path) const;
  // A keyboard or list move: selects without history; none clears the selection.
  void selectionChange(const std::optional<std::string>& path) const;
  // The item context menu of `path` (rescan allowed, no zoom), popped up at `globalPosition`.
  void showContextMenu(const std::string& path, QPoint globalPosition, QWidget* parent) const;
  InvestigationPresentationState investigation() const;

 private:
  std::shared_ptr<ViewerViewModel> model_;
  const AggregateViewHooks* hooks_;
};

QString aggregateText(std::string_view text);
// The file kind's colour under `theme`, opaque unless `alpha` is given.
QColor aggregateCategoryColor(FileKindCategory category, ColorTheme theme, double alpha = 1);
QColor aggregateAccent(const QPalette& palette, double alpha);
// A caption in the secondary colour.
QLabel* aggregateCaption(const QString& text, QWidget* parent);
QWidget* aggregateDivider(QWidget* parent, bool vertical = false);
// The caption that says the viewer's selection is not in the list, over a divider; hidden.
QWidget* aggregateSelectionNote(const QString& text, QWidget* parent);
// A frameless single-selection list with a context menu of its own and rows of one height.
QListView* aggregateListView(const QString& objectName, QWidget* parent);
// Makes `list` lay its rows out across its width, never wider: rows whose delegate answers
// aggregateRowWidth follow the list as it narrows (a vertical scroll bar appears, the window
// shrinks), so their right-aligned texts are never cut and no horizontal scroll bar appears.
void aggregateFitRowsToWidth(QListView* list);
// The width a row of the list that owns `delegateParent` takes: its viewport's.
int aggregateRowWidth(const QObject* delegateParent);
// Runs `handler` on the main queue at each `name` notification, while the token lives.
[[nodiscard]] NotificationObserverToken aggregateObserve(const AggregateViewEnvironment& environment,
                                                         std::string_view name, std::function<void()> handler);

// A centred symbol, title and description; or a centred spinner with an optional text.
class AggregateEmptyPanel final : public QWidget {
 public:
  explicit AggregateEmptyPanel(QWidget* parent);
  void setContent(const std::string& title, const std::string& symbol, const std::string& description);
  QString title() const { return title_->text(); }

 private:
  QLabel* icon_;
  QLabel* title_;
  QLabel* description_;
};
QWidget* aggregateProgressPanel(const QString& text, QWidget* parent);

}  // namespace quorrel
