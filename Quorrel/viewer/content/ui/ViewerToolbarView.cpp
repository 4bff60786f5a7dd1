/*
 * Draws the viewer's toolbar and turns clicks into model calls or window openers. A refresh
 * gathers the inputs, computes the content and rebuilds only when that differs from the content
 * last drawn. A rebuild drops the rows, and choosing a variant makes them again in order until one
 * fits. The pickers live inside the rows, so both lists are emptied together. After a click the
 * action runs first and a refresh follows, so the buttons show the state it left.
 */
#include "Quorrel/viewer/content/ui/ViewerToolbarView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <span>
#include <utility>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/content/ui/VisualizationPickerView.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/widgets/ui/MenuItemText.h"

namespace quorrel {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString toolbarText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFrame* toolbarDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  line->setFixedHeight(16);
  return line;
}

QWidget* toolbarUpdateIndicator(QWidget* parent) {
  auto* indicator = new QWidget(parent);
  indicator->setObjectName(QStringLiteral("viewer.toolbar.update-indicator"));
  indicator->setAccessibleName(toolbarText(ViewerToolbar::updateIndicatorText));
  indicator->setToolTip(toolbarText(ViewerToolbar::updateIndicatorHelp));
  auto* row = new QHBoxLayout(indicator);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  auto* spinner = new QProgressBar(indicator);
  // A range of 0 to 0 makes Qt draw a busy bar, with no share of work done.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(16, 8);
  row->addWidget(spinner);
  auto* text = new QLabel(toolbarText(ViewerToolbar::updateIndicatorText), indicator);
  text->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(text);
  return indicator;
}

}  // namespace

ViewerToolbarView::ViewerToolbarView(std::shared_ptr<ViewerViewModel> model, const VisualizationRedrawTiming* redraws,
                                     std::shared_ptr<UserDefaults> settings, ViewerToolbarHandlers handlers,
                                     bool heatmapEnabled, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      redraws_(redraws),
      settings_(std::move(settings)),
      handlers_(std::move(handlers)),
      heatmapEnabled_(heatmapEnabled),
      stack_(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("viewer.toolbar"));
  // The rows' own widths must not become the toolbar's minimum: the last one scrolls.
  stack_->setSizeConstraint(QLayout::SetNoConstraint);
  // The shortcut belongs to the toolbar and not to the legend button: a rebuild replaces the
  // button, and each variant's row has its own. Several live shortcuts with the same keys in one
  // window would be ambiguous to Qt, and none would send activated.
  auto* legendShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")), this);
  legendShortcut->setContext(Qt::WindowShortcut);
  connect(legendShortcut, &QShortcut::activated, this, [this] {
    // The keys stand for the legend button, so they do nothing while the content offers no such
    // button.
    if (content_ && content_->colorLegend) {
      perform(ViewerToolbarControl::Action::colorLegend);
    }
  });
  refresh();
}

// A minimum width of 0 lets the window shrink below what the buttons need, while the height still
// follows the row on show.
QSize ViewerToolbarView::minimumSizeHint() const {
  // The scrolling variant fits any width.
  return {0, stack_->currentWidget() != nullptr ? stack_->currentWidget()->sizeHint().height() : 0};
}

// The heatmap flag is not among the inputs of the content, so a plain refresh could find nothing
// changed. Emptying content_ forces the rebuild that makes the pickers anew with the flag.
void ViewerToolbarView::setHeatmapEnabled(bool enabled) {
  heatmapEnabled_ = enabled;
  content_.reset();
  refresh();
}

void ViewerToolbarView::refresh() {
  const bool legendVisible = settings_ && SettingsStore::semanticColorLegendVisible(*settings_);
  ViewerToolbar::Inputs inputs = ViewerToolbar::inputsOf(*model_, redraws_, legendVisible);
  inputs.offersInspector = static_cast<bool>(handlers_.onShowInspector);
  inputs.offersStorage = static_cast<bool>(handlers_.onShowStorageDashboard);
  inputs.offersAgeSize = static_cast<bool>(handlers_.onShowAgeSizeAnalysis);
  inputs.offersDuplicates = static_cast<bool>(handlers_.onShowDuplicateAnalysis);
  ViewerToolbar::Content content = ViewerToolbar::content(inputs);
  // An empty optional never equals a value, so the first refresh, or one after a reset, goes on to
  // rebuild.
  if (content_ != content) {
    content_ = std::move(content);
    rebuild();
  }
  // Done even when equal content skipped the rebuild, so the pickers follow a visualization chosen
  // elsewhere.
  for (VisualizationPickerView* picker : pickers_) {
    picker->select(*model_->navigation().activeVisualization);
  }
}

void ViewerToolbarView::rebuild() {
  // Taken by reference so that the array's own entry becomes null, which is how row() knows it has
  // to make that row again.
  for (QWidget*& row : rows_) {
    if (row != nullptr) {
      stack_->removeWidget(row);
      // The deletion has to wait: a rebuild can start from a click on a button inside this very
      // row, and that button is still sending its signal.
      row->deleteLater();
      row = nullptr;
    }
  }
  // The pickers are children of the rows just dropped. Their pointers must go now, or the next
  // refresh would call select on widgets that are already deleted.
  pickers_.clear();
  chooseVariant();
}

QWidget* ViewerToolbarView::row(std::size_t index) {
  if (rows_[index] != nullptr) {
    return rows_[index];
  }
  const ViewerToolbar::Variant& variant = ViewerToolbar::variants[index];
  QWidget* row = makeRow(variant);
  if (variant.scrolls) {
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row widen to fill the toolbar when there is room; when there is not, it keeps its
    // minimum width and scrolls, with both bars hidden.
    scroller->setWidgetResizable(true);
    scroller->setWidget(row);
    scroller->setFixedHeight(row->sizeHint().height());
    row = scroller;
  }
  rows_[index] = row;
  stack_->addWidget(row);
  return row;
}

// content_ must hold a value by now: refresh assigns it before the rebuild that leads here.
QWidget* ViewerToolbarView::makeRow(const ViewerToolbar::Variant& variant) {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 6, 12, 6);
  layout->setSpacing(variant.compact ? 6 : 8);
  pickers_.push_back(new VisualizationPickerView(model_, heatmapEnabled_, variant.compact, row));
  // A row can be made by a later resize, with no refresh after it, so its picker takes the current
  // choice here.
  pickers_.back()->select(*model_->navigation().activeVisualization);
  layout->addWidget(pickers_.back());
  if (content_->scanControl) {
    layout->addWidget(makeButton(*content_->scanControl, !variant.scanControlIconOnly, row));
  }
  // The stretch holds the picker and the scan control at the left and pushes all that follows to
  // the right.
  layout->addStretch(1);
  const bool titles = variant.showsButtonTitles;
  layout->addWidget(makeButton(content_->inspector, titles, row));
  layout->addWidget(toolbarDivider(row));
  for (const ViewerToolbarControl& button : content_->analysis) {
    layout->addWidget(makeButton(button, titles, row));
  }
  layout->addWidget(toolbarDivider(row));
  layout->addWidget(makeButton(content_->searchFilter, titles, row));
  if (content_->clearFilter) {
    layout->addWidget(makeButton(*content_->clearFilter, titles, row));
  }
  layout->addWidget(toolbarDivider(row));
  layout->addWidget(makeButton(content_->fileKinds, titles, row));
  // The loop goes over pointers to the optionals, so no control is copied: one star gives the
  // optional, two give the control. An absent toggle adds nothing to the row.
  for (const auto* toggle : {&content_->colorLegend, &content_->freeSpace, &content_->otherUsedSpace}) {
    if (*toggle) {
      layout->addWidget(makeButton(**toggle, titles, row));
    }
  }
  if (content_->showsUpdateIndicator) {
    layout->addWidget(toolbarUpdateIndicator(row));
  }
  return row;
}

QWidget* ViewerToolbarView::makeButton(const ViewerToolbarControl& control, bool showsTitle, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromStdString(control.identifier));
  // "&" would mark a mnemonic: "Age & Size" shows its ampersand.
  button->setText(menuItemText(control.title));
  const QIcon icon = SymbolIcons::icon(control.symbol);
  button->setIcon(icon);
  // Without an icon on this desktop, the title stays rather than leave a blank button.
  button->setToolButtonStyle(showsTitle || icon.isNull() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
  button->setAutoRaise(!control.tinted);
  button->setToolTip(QString::fromStdString(control.help));
  button->setAccessibleName(QString::fromStdString(control.accessibilityLabel));
  button->setAccessibleDescription(QString::fromStdString(control.help));
  button->setEnabled(control.enabled);
  // An absent value means a plain button; true and false both mean a toggle, pressed or not.
  if (control.on) {
    button->setCheckable(true);
    button->setChecked(*control.on);
  }
  if (control.tinted) {
    button->setStyleSheet(QStringLiteral("QToolButton { background-color: rgba(255, 204, 0, 0.35); }"));
  }
  // Copied out because control refers into content_, which a later refresh may replace while the
  // button still exists.
  const ViewerToolbarControl::Action action = control.action;
  connect(button, &QToolButton::clicked, this, [this, action] { perform(action); });
  return button;
}

void ViewerToolbarView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  chooseVariant();
}

// Sizes given before the toolbar was visible did not choose a row, so the first choice by width
// happens here.
void ViewerToolbarView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  chooseVariant();
}

void ViewerToolbarView::chooseVariant() {
  // A row is made when the width first asks for it: a wide window makes only the first. Until the
  // toolbar is shown its width is no guide, so the row shown stays.
  if (isVisible()) {
    // One entry fewer than there are variants: the last row is not measured, since it is what
    // remains when none of the others fits.
    std::array<int, ViewerToolbar::variants.size() - 1> widths{};
    std::size_t measured = 0;
    while (measured < widths.size()) {
      // Say the toolbar is 900 wide and the first rows want 1100, 980 and 860. The third fits, the
      // count has already moved to 3 when the loop breaks, and firstFitting is given just those
      // three widths, the third being the first to fit. No later row is made.
      widths[measured] = row(measured)->sizeHint().width();
      if (widths[measured++] <= width()) {
        break;
      }
    }
    shown_ = ViewerToolbar::firstFitting(std::span(widths).first(measured), width());
  }
  // row() makes the chosen row if a rebuild dropped it or if it was not measured, so there is a
  // widget to show even while the toolbar is hidden.
  stack_->setCurrentWidget(row(shown_));
}

void ViewerToolbarView::perform(ViewerToolbarControl::Action action) {
  using Action = ViewerToolbarControl::Action;
  ViewerViewModel& model = *model_;
  switch (action) {
    case Action::abortScan: model.abortScan(); break;
    case Action::restartScan: model.rescans().rescan(AnalyticsEvent::ScanSource::userInterface); break;
    case Action::inspector:
      // The selection is checked again at the click, because it may have been cleared since the
      // button was drawn.
      if (handlers_.onShowInspector && model.navigation().selectedNodePath->has_value()) {
        handlers_.onShowInspector();
      }
      break;
    case Action::storage:
      if (handlers_.onShowStorageDashboard) {
        // A toolbar click asks for no particular band.
        handlers_.onShowStorageDashboard(std::nullopt);
      }
      break;
    case Action::ageSize:
      if (handlers_.onShowAgeSizeAnalysis) {
        handlers_.onShowAgeSizeAnalysis();
      }
      break;
    case Action::duplicates:
      // The index ties this case to the order of the analysis list: its third entry has to stay
      // the duplicates button.
      if (content_ && content_->analysis[2].enabled) {
        handlers_.onShowDuplicateAnalysis();
      }
      break;
    case Action::searchFilter:
      if (handlers_.onShowInvestigationFilter) {
        handlers_.onShowInvestigationFilter();
      }
      break;
    case Action::clearFilter: model.investigation().clearInvestigationFilter(true); break;
    case Action::fileKinds: model.viewOptions().setShowFileKindStats(!*model.viewOptions().showFileKindStats); break;
    case Action::colorLegend:
      if (settings_) {
        SettingsStore::setSemanticColorLegendVisible(!SettingsStore::semanticColorLegendVisible(*settings_),
                                                     *settings_);
      }
      break;
    case Action::freeSpace: model.setShowFreeSpace(!*model.capacity().showFreeSpace); break;
    case Action::otherUsedSpace: model.capacity().setShowOtherUsedSpace(!*model.capacity().showOtherUsedSpace); break;
  }
  // Settings such as the legend's visibility are read afresh here, so a toggle just flipped shows
  // at once.
  refresh();
}

}  // namespace quorrel
