#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/viewer/content/ViewerToolbar.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/ObservationToken.h"

class QStackedLayout;

namespace quorrel {

class ViewerViewModel;
class VisualizationPickerView;
class VisualizationRedrawTiming;

// What the hosting window opens from the toolbar; an absent opener disables its button.
struct ViewerToolbarHandlers {
  std::function<void()> onShowInspector;
  std::function<void(const std::optional<std::string>& bandID)> onShowStorageDashboard;
  std::function<void()> onShowAgeSizeAnalysis;
  std::function<void()> onShowDuplicateAnalysis;
  std::function<void()> onShowInvestigationFilter;
};

// The viewer's toolbar row: the visualisation picker, the scan control, and the inspector,
// analysis, search and display buttons, in the first of eight width variants that fits (the
// last scrolls sideways), each row made once a width asks for it. Its logic is ViewerToolbar's;
// this draws it and forwards clicks. Main queue only.
class ViewerToolbarView final : public QWidget {
 public:
  ViewerToolbarView(std::shared_ptr<ViewerViewModel> model, const VisualizationRedrawTiming* redraws,
                    std::shared_ptr<UserDefaults> settings, ViewerToolbarHandlers handlers, bool heatmapEnabled,
                    QWidget* parent = nullptr);

  // Draws the controls again when the model changed them.
  void refresh();
  void setHeatmapEnabled(bool enabled);
  std::size_t shownVariant() const { return shown_; }
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Variant `index`'s row, made first when it is not yet.
  QWidget* row(std::size_t index);
  QWidget* makeRow(const ViewerToolbar::Variant& variant);
  QWidget* makeButton(const ViewerToolbarControl& control, bool showsTitle, QWidget* parent);
  void rebuild();
  void chooseVariant();
  void perform(ViewerToolbarControl::Action action);

  std::shared_ptr<ViewerViewModel> model_;
  const VisualizationRedrawTiming* redraws_;
  std::shared_ptr<UserDefaults> settings_;
  ViewerToolbarHandlers handlers_;
  bool heatmapEnabled_;
  std::optional<ViewerToolbar::Content> content_;
  QStackedLayout* stack_;
  std::array<QWidget*, ViewerToolbar::variants.size()> rows_{};  // null until a width asks for one
  std::vector<VisualizationPickerView*> pickers_;  // one in each row
  std::size_t shown_ = 0;
};

}  // namespace quorrel
