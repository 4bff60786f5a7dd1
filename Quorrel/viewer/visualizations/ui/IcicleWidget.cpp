/*
 * Shows the zoomed folder's icicle from a render the model has already published and asks for
 * another when its inputs change. requestPicture() compares the current inputs with observed_, the
 * last ones seen, and request() sends the size, scale and colours. Called on a hidden widget,
 * requestPicture() empties observed_, and from then on resizes and theme changes ask for nothing.
 * Painting and pointer handling both go through marks(), so a click is tested against the same
 * boxes that are drawn.
 */
#include "Quorrel/viewer/visualizations/ui/IcicleWidget.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/visualizations/VisualizationItemOpening.h"
#include "Quorrel/viewer/window/ui/NodeContextMenuView.h"
#include "Quorrel/viewer/window/ui/SecondaryClickObserver.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/viewer/visualizations/TreemapHighlights.h"
#include "Quorrel/viewer/visualizations/render/IcicleLayerPainter.h"
#include "Quorrel/viewer/visualizations/ui/VisualizationAccessible.h"
#include "Quorrel/viewer/visualizations/ui/VisualizationContextMenu.h"

namespace quorrel {
namespace {

LayoutPoint iciclePointOf(const QPointF& point) { return {point.x(), point.y()}; }

}  // namespace

// state_ is built from *settings_, so settings_ has to stay declared before it in the class. The
// callbacks given to interaction_ capture this and read model_ only when a tap or zoom happens.
IcicleWidget::IcicleWidget(std::shared_ptr<ViewerViewModel> model, ViewerRenderRequests* requests,
                           std::shared_ptr<UserDefaults> settings, Environment environment,
                           std::function<NodeContextMenu::Environment()> menuEnvironment, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      requests_(requests),
      settings_(std::move(settings)),
      environment_(environment),
      menuEnvironment_(std::move(menuEnvironment)),
      state_(*settings_),
      interaction_({.onTap = [this](const std::string& path) {
                      model_->navigation().selectNode(path, ViewerViewModel::SelectionHistoryPolicy::committed);
                    },
                    .onZoom = [this](const std::string& path) { openVisualizationItem(*model_, path); }}) {
  VisualizationAccessible<IcicleWidget>::install();
  new SecondaryClickObserver(this, [this](QPointF at) {
    interaction_.secondaryClick(frame(), iciclePointOf(at));
    update();
  });
  setObjectName(QStringLiteral("viewer.icicle.canvas"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  // Without tracking, Qt sends move events only while a button is held, and hoverLocation would
  // not follow a free pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  notificationTokens_.push_back(environment_.notifications.addObserver(
      std::string(settings_notifications::colorThemeChanged), environment_.mainQueue, [this](const Notification&) {
        // state_ takes the new theme first, because both request() and fit() read the theme from
        // it.
        state_.handle(TreemapTrigger::colorThemeChanged, *settings_);
        request();
        update();
      }));
}

IcicleWidget::~IcicleWidget() = default;

// Describes the picture this view needs now. The size is in logical pixels with the scale kept
// apart, so moving to a screen of another scale changes the fit even when the widget's size stays
// the same.
TreemapViewFit IcicleWidget::fit() const {
  TreemapViewFit fit;
  fit.parentPath = *model_->navigation().treemapZoomedPath;
  fit.width = width();
  fit.height = height();
  fit.scale = devicePixelRatioF();
  fit.colorMode = ViewerWindowColors::isDark(palette()) ? ColorMode::dark : ColorMode::light;
  fit.colorTheme = state_.colorTheme();
  return fit;
}

// Returns null both when nothing is published and when the published render was made for another
// view, for instance just after a resize. Callers must handle null.
std::shared_ptr<const IcicleRender> IcicleWidget::shownRender() const {
  auto published = ViewerRenderRequests::icicleRenderOf(*model_->icicleRender);
  return published != nullptr && fit().fits(published->key) ? published : nullptr;
}

IcicleInteraction::Frame IcicleWidget::frame() const {
  IcicleInteraction::Frame frame;
  frame.parentPath = *model_->navigation().treemapZoomedPath;
  frame.selectedPath = *model_->navigation().selectedNodePath;
  if (const auto render = marks().render) {
    // The model keeps the published render alive until the next one replaces it on this queue.
    frame.boxes = render->boxes;
  }
  return frame;
}

// Caches at two levels: a new render drops everything, while a new selection rebuilds only the
// rectangles. The reference points at marks_, which a later call may rewrite, so don't keep it.
const IcicleWidget::Marks& IcicleWidget::marks() const {
  const auto render = shownRender();
  if (render != marks_.render) {
    // Leaving the selection unset forces the rectangles to be rebuilt even if the same paths are
    // selected, since the old ones belong to the previous layout.
    marks_ = {render, std::nullopt, {}};
  }
  const BrowserItemSelection& items = *model_->navigation().itemSelection;
  // Item paths count only from two upwards. With one path the set stays empty and selectedNodePath
  // alone is passed on.
  const std::set<std::string> many = items.paths.size() > 1 ? std::set<std::string>(items.paths.begin(), items.paths.end())
                                                            : std::set<std::string>{};
  std::set<std::string> selection = TreemapHighlights::effectiveSelection(*model_->navigation().selectedNodePath, many);
  if (!marks_.selection || selection != *marks_.selection) {
    marks_.rects.clear();
    if (render) {
      for (const IcicleLaidOutBox* box : IcicleInteraction::selection(render->boxes, selection)) {
        marks_.rects.push_back(box->rect);
      }
    }
    marks_.selection = std::move(selection);
  }
  return marks_;
}

std::vector<LayoutRect> IcicleWidget::selectionRects() const { return marks().rects; }

IcicleWidget::AccessibilityText IcicleWidget::accessibilityText() const {
  return {"Icicle visualization for " + *model_->navigation().treemapZoomedPath, {},
          "Use the file tree on the left to navigate. Double-click a tile to zoom in."};
}

TreemapObservedInputs IcicleWidget::observedInputs() const {
  TreemapObservedInputs inputs;
  inputs.hasSnapshot = model_->snapshotRoot->has_value();
  inputs.snapshotIndexVersion = *model_->snapshotIndexVersion;
  inputs.parentPath = *model_->navigation().treemapZoomedPath;
  inputs.colorScheme = fit().colorMode;
  inputs.displayScale = devicePixelRatioF();
  return inputs;
}

void IcicleWidget::request() {
  // observed_ also supplies the colour scheme, so nothing can be asked for before requestPicture()
  // has run on a visible widget.
  if (requests_ != nullptr && observed_) {
    requests_->requestIcicleLayout(observed_->colorScheme, state_.colorTheme(), width(), height(), devicePixelRatioF());
  }
}

void IcicleWidget::requestPicture() {
  if (!isVisible()) {
    observed_.reset();
    return;
  }
  const TreemapObservedInputs now = observedInputs();
  // An empty observed_ counts as a change, so the first call after a hidden spell asks again even
  // if nothing else moved.
  const bool changed = !observed_ || !TreemapObservedInputs::changes(*observed_, now).empty();
  observed_ = now;
  if (changed) {
    request();
  }
}

void IcicleWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Marks& current = marks();
  IcicleLayerPainter::paint(painter, QSizeF(width(), height()), current.render.get(), current.rects);
}

void IcicleWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The widget's size is not among the observed inputs, so requestPicture() would not notice a
  // resize; the request is made directly.
  if (observed_) {
    request();
  }
}

void IcicleWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  requestPicture();
}

// Moved to a screen of another scale, the picture asks for a layout of its new pixel size.
bool IcicleWidget::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ScreenChangeInternal) {
    requestPicture();
  }
  return handled;
}

void IcicleWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A palette change can switch between dark and light. requestPicture() asks for a layout only if
  // the observed inputs really differ.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    requestPicture();
  }
}

void IcicleWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    interaction_.click(frame(), iciclePointOf(event->position()));
    update();
  }
}

void IcicleWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers the first press of a double click to mousePressEvent, so the box has already been
  // clicked once when this runs.
  if (event->button() == Qt::LeftButton) {
    interaction_.doubleClick(frame(), iciclePointOf(event->position()));
  }
}

void IcicleWidget::mouseMoveEvent(QMouseEvent* event) { interaction_.hoverLocation = iciclePointOf(event->position()); }

void IcicleWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  interaction_.hoverLocation.reset();
}

void IcicleWidget::contextMenuEvent(QContextMenuEvent* event) {
  // The event's position only places the menu. What it acts on comes from interaction_ and the
  // current frame.
  NodeContextMenuView view(
      VisualizationContextMenu::make(model_, {interaction_.menuTarget(frame()), true, false, false}, menuEnvironment_),
      this);
  view.exec(event->globalPos());
}

}  // namespace quorrel
