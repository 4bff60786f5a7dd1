/*
 * Paints the sunburst the model last published, provided it still fits the view, and turns input
 * and settings events into navigation and layout requests. A change becomes a trigger for state_,
 * which may answer with a priority; request() then asks requests_ for a layout in the colouring
 * state_ holds at that moment. The result returns through the model, where drawnRender() picks it
 * up for painting, hit testing and speech. marks_ caches the selection and search marks between
 * paints, and observed_ holds the inputs last compared; while it is empty no layout is asked for.
 */
#include "Quorrel/viewer/visualizations/ui/SunburstWidget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/visualizations/VisualizationItemOpening.h"
#include "Quorrel/viewer/window/ui/NodeContextMenuView.h"
#include "Quorrel/viewer/window/ui/SecondaryClickObserver.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/viewer/visualizations/render/SunburstLayerPainter.h"
#include "Quorrel/viewer/window/ui/ActivitySpinner.h"
#include "Quorrel/viewer/visualizations/ui/VisualizationAccessible.h"
#include "Quorrel/viewer/visualizations/ui/VisualizationBadgeProxy.h"
#include "Quorrel/viewer/visualizations/ui/VisualizationContextMenu.h"

namespace quorrel {
namespace {

constexpr auto kSunburstPriority = TreemapRequestPriority::interactive;

LayoutPoint sunburstPointOf(const QPointF& point) { return {point.x(), point.y()}; }

// Left and right move among siblings, up and down change depth, so up leads towards the centre. An
// empty result leaves the key to the other branches of keyPressEvent().
std::optional<SunburstKeyboardNavigator::Command> sunburstCommandOf(int key) {
  using Command = SunburstKeyboardNavigator::Command;
  switch (key) {
    case Qt::Key_Left:
      return Command::previousSibling;
    case Qt::Key_Right:
      return Command::nextSibling;
    case Qt::Key_Up:
      return Command::parent;
    case Qt::Key_Down:
      return Command::firstChild;
    default:
      return std::nullopt;
  }
}

// The same search for the marks: the very same sets under the same revision and mode.
bool sameSunburstSearch(const InvestigationPresentationState& a, const InvestigationPresentationState& b) {
  // The cheap fields come first, so a changed revision settles the answer before the path sets are
  // compared.
  return a.isActive == b.isActive && a.mode == b.mode && a.revision == b.revision &&
         a.matchedPaths == b.matchedPaths && a.contextPaths == b.contextPaths;
}

}  // namespace

// settings_ must not be null, since state_ reads it while being built. state_ and the interaction
// callbacks use the members, not the parameters, which have been moved from by then; this relies
// on model_ and settings_ being declared before them.
SunburstWidget::SunburstWidget(std::shared_ptr<ViewerViewModel> model, ViewerRenderRequests* requests,
                               std::shared_ptr<UserDefaults> settings, Environment environment, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      requests_(requests),
      settings_(std::move(settings)),
      environment_(environment),
      state_(*settings_, kSunburstSemanticColorModes),
      interaction_({.onTap = [this](const std::string& path) {
                      // A slice picked in the rings is shown and selected in the file list below.
                      model_->navigation().revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::committed);
                    },
                    .onZoom = [this](const std::string& path) { openVisualizationItem(*model_, path); },
                    .revealWithoutHistory =
                        [this](const std::string& path) {
                          // Same reveal as onTap but with the transient policy, so that passing
                          // over slices is kept apart from a committed choice in the selection
                          // history.
                          model_->navigation().revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::transient);
                        }}),
      legend_(*this, QStringLiteral("viewer.sunburst.legend"), SemanticColorLegendOverlay::Placement::topCentre) {
  VisualizationAccessible<SunburstWidget>::install();
  // Feeds the same interaction_ that contextMenuEvent() later asks for its menu target.
  new SecondaryClickObserver(this, [this](QPointF at) {
    interaction_.secondaryClick(frame(), sunburstPointOf(at));
    syncFocus();
    update();
  });
  badge_ = new VisualizationBadgeProxy(QStringLiteral("viewer.sunburst.badge"), this);
  partial_ = new VisualizationBadgeProxy(QStringLiteral("viewer.sunburst.badge.partial"), this);
  loading_ = new ActivitySpinner(10, this);
  // An explicit hide is needed: Qt would otherwise show this child together with its parent.
  // placeBadge() shows it when a paint has a place for it.
  loading_->hide();
  setObjectName(QStringLiteral("viewer.sunburst.canvas"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  // Without tracking, Qt sends move events only while a button is held, and the hover location
  // would go stale.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  observeSettings();
}

SunburstWidget::~SunburstWidget() = default;

// The hooks feed the emphasis and the badge, so a repaint is enough. No cache is cleared here,
// because marks() compares the search state itself on the next call.
void SunburstWidget::setHooks(Hooks hooks) {
  hooks_ = std::move(hooks);
  update();
}

void SunburstWidget::observeSettings() {
  NotificationCenter& center = environment_.notifications;
  // The handlers capture this, so their tokens are kept in the widget. Capturing center by
  // reference is fine because onMain is used only within this call.
  const auto onMain = [this, &center](std::string_view name, std::function<void()> handler) {
    notificationTokens_.push_back(center.addObserver(std::string(name), environment_.mainQueue,
                                                     [handler = std::move(handler)](const Notification&) { handler(); }));
  };
  namespace notify = settings_notifications;
  onMain(notify::colorThemeChanged, [this] { handle(TreemapTrigger::colorThemeChanged); });
  onMain(notify::semanticColorModeChanged, [this] { handle(TreemapTrigger::semanticColorModeChanged); });
  // Visibility of the legend does not shape the picture, so this skips handle() and asks for no
  // layout.
  onMain(notify::semanticColorLegendVisibilityChanged, [this] { updateLegend(); });
  notificationTokens_.push_back(center.addObserver(std::string(TreemapWidget::kFocusVisualizationNotification),
                                                   environment_.mainQueue, [this](const Notification& notification) {
                                                     // Passes the notification's object along with this
                                                     // viewer's own ID, so the interaction can tell
                                                     // whether the request concerns this window.
                                                     // syncFocus() then turns its answer into real Qt
                                                     // focus.
                                                     interaction_.focusRequested(notification.object,
                                                                                 model_->viewerInstanceID().text());
                                                     syncFocus();
                                                   }));
}

bool SunburstWidget::isDark() const { return ViewerWindowColors::isDark(palette()); }

// Gathers what a render must have been made for to be drawn here: folder, size, scale and
// colouring. drawnRender() checks it against the render's key, so a new setting that shapes the
// picture has to be part of this too, or an outdated picture would still pass.
TreemapViewFit SunburstWidget::fit() const {
  return {*model_->navigation().treemapZoomedPath,
          static_cast<double>(width()),
          static_cast<double>(height()),
          devicePixelRatioF(),
          isDark() ? ColorMode::dark : ColorMode::light,
          state_.colorTheme(),
          state_.semanticColorMode(),
          state_.aiModelPatternEnabled()};
}

std::shared_ptr<const SunburstRender> SunburstWidget::drawnRender() const {
  auto published = ViewerRenderRequests::sunburstRenderOf(*model_->sunburstRender);
  return published != nullptr && fit().fits(published->key) ? published : nullptr;
}

// The multiple selection counts from two items up. With one item or none the set stays empty and
// the selected node path alone is handed on.
std::set<std::string> SunburstWidget::effectiveSelection() const {
  const BrowserItemSelection& items = *model_->navigation().itemSelection;
  const std::set<std::string> many = items.paths.size() > 1 ? std::set<std::string>(items.paths.begin(), items.paths.end())
                                                            : std::set<std::string>{};
  return TreemapHighlights::effectiveSelection(*model_->navigation().selectedNodePath, many);
}

InvestigationPresentationState SunburstWidget::search() const {
  return hooks_.investigation ? hooks_.investigation() : InvestigationPresentationState{};
}

// Brings the cache up to date and returns a reference to it, so a later call may change what an
// earlier caller holds. Selection and search are checked separately: if the search revision goes
// from 4 to 5 with the same render and selection, the highlights stay, while the emphasis is
// worked out again and the layer dropped.
const SunburstWidget::Marks& SunburstWidget::marks() const {
  const auto render = drawnRender();
  // Clearing everything also empties selection and search, which forces both steps below to run
  // for the new slices. Holding the render as a shared pointer keeps its address from being
  // reused, so comparing pointers is enough to spot a new one.
  if (render != marks_.render) {
    marks_ = {};
    marks_.render = render;
    marks_.radius = render ? SunburstInteraction::discRadius(render->slices()) : 0;
  }
  const std::span<const SunburstLaidOutSlice> slices =
      render ? render->slices() : std::span<const SunburstLaidOutSlice>();
  if (std::set<std::string> selection = effectiveSelection(); !marks_.selection || selection != *marks_.selection) {
    marks_.highlights = SunburstHighlights::selection(slices, selection);
    marks_.selection = std::move(selection);
    // The layer holds the drawn marks, so it is dropped whenever either set of marks changes;
    // paintEvent() builds it again.
    marks_.layer.reset();
  }
  if (const InvestigationPresentationState now = search(); !marks_.search || !sameSunburstSearch(*marks_.search, now)) {
    marks_.emphasis = SunburstHighlights::emphasis(slices, now, SunburstHighlights::kEmphasisLimit);
    marks_.search = now;
    marks_.layer.reset();
  }
  return marks_;
}

// Built afresh for each event, so hit tests use the picture that fits now. Without one the slices
// stay empty and the centre is the middle of the widget. The frame only borrows the slices and the
// index, so it must not be stored beyond the event.
SunburstInteraction::Frame SunburstWidget::frame() const {
  SunburstInteraction::Frame frame;
  frame.parentPath = *model_->navigation().treemapZoomedPath;
  frame.selectedPath = *model_->navigation().selectedNodePath;
  frame.centre = {width() / 2.0, height() / 2.0};
  const Marks& current = marks();
  if (current.render) {
    // The model keeps the published render alive until the next one replaces it on this queue.
    frame.slices = current.render->slices();
    frame.index = current.render->sliceIndex.get();
    frame.centre = current.render->origin;
    frame.radius = current.radius;
  }
  return frame;
}

std::vector<SunburstSelectionHighlight> SunburstWidget::selectionHighlights() const { return marks().highlights; }

SunburstHighlights::Emphasis SunburstWidget::emphasis() const { return marks().emphasis; }

std::optional<SunburstStatusBadge> SunburstWidget::statusBadge() const {
  const InvestigationPresentationState now = search();
  // The loading hook may be empty and is asked only during an active search, so without a search
  // the badge reports neither loading nor truncation.
  const bool loading = now.isActive && hooks_.investigationLoading && hooks_.investigationLoading();
  return SunburstStatusBadge::of(*model_->fileKinds().selectedFileKindCategory, now,
                                 now.isActive && marks().emphasis.truncated, loading);
}

SunburstAccessibilityText SunburstWidget::accessibilityText() const {
  const auto render = drawnRender();
  SunburstAccessibilityText::Inputs inputs;
  inputs.parentPath = *model_->navigation().treemapZoomedPath;
  inputs.highlightedCategory = *model_->fileKinds().selectedFileKindCategory;
  inputs.mode = state_.semanticColorMode();
  inputs.theme = state_.colorTheme();
  inputs.referenceDate = currentTimestamp();
  const std::optional<std::string>& selected = *model_->navigation().selectedNodePath;
  // The selection is described only if it has a slice in the drawn picture and the model still
  // knows its node; otherwise inputs.selected stays empty.
  if (render && selected) {
    const SunburstLaidOutSlice* slice = SunburstKeyboardNavigator::slice(render->slices(), *selected);
    const std::optional<IndexNodeView> node = slice != nullptr ? model_->node(slice->id) : std::nullopt;
    if (node.has_value()) {
      inputs.selected = SunburstAccessibilityText::Item{slice->id, std::string(node->name()), node->kind(), node->size()};
      const auto info = render->sliceInfoByPath.find(slice->id);
      // Points into the render's own map. The local render pointer keeps that map alive until of()
      // has built the text.
      inputs.selectedInfo = info != render->sliceInfoByPath.end() ? &info->second : nullptr;
    }
    const auto unixTime = [](std::int64_t seconds) { return Timestamp(std::chrono::seconds(seconds)); };
    // Ages are told relative to the time the picture was coloured for, so that the speech agrees
    // with the colours shown. A reference time below 1 keeps the current time, and a horizon of 0
    // or less leaves the horizon unset.
    if (render->key.semanticReferenceTime >= 1) {
      inputs.referenceDate = unixTime(render->key.semanticReferenceTime);
    }
    if (render->key.semanticAgeHorizonTime > 0) {
      inputs.horizonDate = unixTime(render->key.semanticAgeHorizonTime);
    }
  }
  return SunburstAccessibilityText::of(inputs);
}

// The view size is left out because resizeEvent() reports it, and the theme and colour mode are
// left out because their notifications do.
TreemapObservedInputs SunburstWidget::observedInputs() const {
  TreemapObservedInputs inputs;
  inputs.hasSnapshot = model_->snapshotRoot->has_value();
  inputs.snapshotIndexVersion = *model_->snapshotIndexVersion;
  inputs.selectedFileKindCategory = *model_->fileKinds().selectedFileKindCategory;
  inputs.parentPath = *model_->navigation().treemapZoomedPath;
  inputs.colorScheme = isDark() ? ColorMode::dark : ColorMode::light;
  inputs.displayScale = devicePixelRatioF();
  return inputs;
}

void SunburstWidget::request(std::optional<TreemapRequestPriority> priority) {
  // Every sunburst request is interactive; a trigger answered with none asks for nothing.
  if (!priority || requests_ == nullptr || !observed_) {
    return;
  }
  // Takes the colour scheme from observed_ and not from the palette, so callers must store the new
  // inputs before they get here.
  requests_->requestSunburstLayout(state_.coloring(observed_->colorScheme, *model_->scanEarliestPlausibleModificationDate),
                                   kSunburstPriority, width(), height(), devicePixelRatioF());
}

void SunburstWidget::handle(TreemapTrigger trigger) {
  // state_ takes in the new settings before request() runs, so the colouring sent is already the
  // new one.
  request(state_.handle(trigger, *settings_));
  updateLegend();
  update();
}

// The horizon lives in state_ and is not written to the settings, unlike the legend's other two
// choices.
void SunburstWidget::setAgeHorizon(Timestamp date) {
  request(state_.setAgeHorizon(date));
  updateLegend();
}

void SunburstWidget::requestPicture() {
  // While hidden, the observed inputs are forgotten. The next call on screen then starts over with
  // the appeared trigger instead of comparing with old values, and request() stays silent until
  // then.
  if (!isVisible()) {
    observed_.reset();
    updateLegend();
    return;
  }
  const std::optional<Timestamp> earliest = *model_->scanEarliestPlausibleModificationDate;
  if (observedEarliestDate_ != earliest) {
    // Has to be read before the assignment below, after which the optional always has a value.
    const bool first = !observedEarliestDate_.has_value();
    observedEarliestDate_ = earliest;
    // The horizon starts at the scan's date; only later changes may ask for a layout.
    const auto priority = state_.scanEarliestDateChanged(earliest);
    if (!first) {
      request(priority);
    }
  }
  const TreemapObservedInputs now = observedInputs();
  if (!observed_) {
    observed_ = now;
    request(state_.handle(TreemapTrigger::appeared, *settings_));
  } else {
    const auto triggers = TreemapObservedInputs::changes(*observed_, now);
    // Stored before the loop because request() reads the colour scheme from observed_. After a
    // switch from light to dark, the requests below would otherwise still carry light.
    observed_ = now;
    for (const TreemapTrigger trigger : triggers) {
      request(state_.handle(trigger, *settings_));
    }
  }
  updateLegend();
}

void SunburstWidget::updateLegend() {
  const auto drawn = drawnRender();
  // The legend explains the colours on screen, so it goes away while no fitting picture is drawn
  // or while the drawn one was coloured in another mode than the one now chosen.
  if (!observed_ || !SettingsStore::semanticColorLegendVisible(*settings_) || !drawn ||
      drawn->key.semanticColorMode != state_.semanticColorMode()) {
    legend_.show(std::nullopt, {});
    return;
  }
  SemanticColorLegendContent::Inputs inputs;
  inputs.mode = state_.semanticColorMode();
  inputs.entries = drawn->legendEntries;
  inputs.availableModes.assign(kSunburstSemanticColorModes.begin(), kSunburstSemanticColorModes.end());
  inputs.visualizationName = "Sunburst";
  const std::optional<Timestamp> earliest = *model_->scanEarliestPlausibleModificationDate;
  // A horizon chosen by the user wins; until there is one, the control stands at the scan's
  // earliest date, which is also its lower end.
  inputs.ageHorizonDate = state_.ageHorizonDate() ? state_.ageHorizonDate() : earliest;
  inputs.ageHorizonEarliestDate = earliest;
  // The first two callbacks write to the settings and hold them by shared pointer, without needing
  // the widget. The horizon callback captures this, since the horizon is kept in state_.
  legend_.show(std::move(inputs),
               {.onSelectMode = [settings = settings_](SemanticColorMode mode) { SettingsStore::setSemanticColorMode(mode, *settings); },
                .onHide = [settings = settings_] { SettingsStore::setSemanticColorLegendVisible(false, *settings); },
                .onAgeHorizonChange = [this](Timestamp date) { setAgeHorizon(date); }});
}

void SunburstWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // current refers to marks_ itself, so the layer assigned below through marks_ is the one that
  // gets painted.
  const Marks& current = marks();
  const bool searching = search().isActive;
  SunburstLayerPainter::Inputs inputs;
  inputs.size = QSizeF(width(), height());
  inputs.drawn = current.render.get();
  inputs.centre = current.render ? current.render->origin : LayoutPoint{width() / 2.0, height() / 2.0};
  inputs.radius = current.radius;
  inputs.selection = current.render ? &current.highlights : nullptr;
  inputs.emphasis = searching ? &current.emphasis : nullptr;
  inputs.badge = statusBadge();
  inputs.font = font();
  inputs.text = palette().color(QPalette::WindowText);
  inputs.material = palette().color(QPalette::Window);
  inputs.material.setAlphaF(0.92f);
  const double scale = devicePixelRatioF();
  // The layer is measured in device pixels: a view of 400 by 300 at scale 2 needs an image of 800
  // by 600. A resize or a move to another screen therefore rebuilds it even if the marks are
  // unchanged.
  if (!current.layer || current.layer->devicePixelRatio() != scale ||
      current.layer->size() != (QSizeF(size()) * scale).toSize()) {
    marks_.layer = SunburstLayerPainter::marksLayer(inputs, scale);
  }
  SunburstLayerPainter::paint(painter, inputs, &*marks_.layer);
  // Painting ends before placeBadge() starts moving and showing child widgets.
  painter.end();
  placeBadge(inputs);
}

// The badge is painted with the picture; its spinner and its stand-ins for tooltips and speech
// follow each paint.
void SunburstWidget::placeBadge(const SunburstLayerPainter::Inputs& inputs) {
  const std::optional<SunburstLayerPainter::BadgeLayout> layout = SunburstLayerPainter::badgeLayout(inputs);
  const auto rectOf = [](const std::optional<QRectF>& box) {
    return box ? std::optional(box->toAlignedRect()) : std::nullopt;
  };
  // A layout is taken to imply that inputs.badge is set, as its label is read without another
  // check.
  badge_->place(layout ? std::optional(layout->card.toAlignedRect()) : std::nullopt,
                layout ? QString::fromStdString(inputs.badge->accessibilityLabel) : QString());
  partial_->place(layout ? rectOf(layout->partial) : std::nullopt,
                  QString::fromUtf8(SunburstStatusBadge::partialText.data(),
                                    static_cast<qsizetype>(SunburstStatusBadge::partialText.size())),
                  QString::fromUtf8(SunburstStatusBadge::partialHelp.data(),
                                    static_cast<qsizetype>(SunburstStatusBadge::partialHelp.size())));
  const std::optional<QRect> loading = layout ? rectOf(layout->loading) : std::nullopt;
  if (loading) {
    const int side = loading_->sizeHint().width();
    const QRect spot(loading->center().x() - side / 2, loading->center().y() - side / 2, side, side);
    // This runs in every paint, and moving or showing a child can cause another one, so geometry
    // and visibility are touched only when they differ.
    if (loading_->geometry() != spot) {
      loading_->setGeometry(spot);
    }
  }
  // True when the spinner is hidden but wanted, or shown but not wanted. isHidden() gives the
  // widget's own state, whereas isVisible() would also depend on its parents.
  if (loading_->isHidden() == loading.has_value()) {
    loading_->setVisible(loading.has_value());
  }
}

void SunburstWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizes before the widget has first been observed ask for nothing; the appeared trigger will
  // use the size reached by then.
  if (observed_) {
    handle(TreemapTrigger::sizeChanged);
  }
}

void SunburstWidget::showEvent(QShowEvent* event) {
  // Qt already counts the widget as visible here, so requestPicture() does not take its hidden
  // branch.
  QWidget::showEvent(event);
  requestPicture();
}

// Moved to a screen of another scale, the picture asks for a layout of its new pixel size.
bool SunburstWidget::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ScreenChangeInternal) {
    requestPicture();
  }
  return handled;
}

void SunburstWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    // requestPicture() compares the light or dark scheme derived from the palette with the one
    // last observed.
    requestPicture();
  }
}

// The interaction decides that it wants the keyboard, and this makes Qt agree; focusOutEvent()
// clears the flag again. It never gives focus away.
void SunburstWidget::syncFocus() {
  if (interaction_.keyboardFocused && !hasFocus()) {
    setFocus(Qt::MouseFocusReason);
  }
}

void SunburstWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    interaction_.click(frame(), sunburstPointOf(event->position()));
    syncFocus();
    update();
  }
}

// Qt's default handler would call mousePressEvent() again. This override does not, so a double
// click reaches the interaction as one click followed by one double click.
void SunburstWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    interaction_.doubleClick(frame(), sunburstPointOf(event->position()));
    syncFocus();
  }
}

void SunburstWidget::mouseMoveEvent(QMouseEvent* event) { interaction_.hoverLocation = sunburstPointOf(event->position()); }

void SunburstWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  interaction_.hoverLocation.reset();
}

void SunburstWidget::keyPressEvent(QKeyEvent* event) {
  bool handled = false;
  // An arrow with a modifier held is not navigation and goes on to the base class, as does any key
  // the interaction did not use, so that parent widgets can still act on it. Return and Enter work
  // with any modifier.
  if (const auto command = sunburstCommandOf(event->key()); command && event->modifiers() == Qt::NoModifier) {
    handled = interaction_.arrowKey(frame(), *command);
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    handled = interaction_.returnKey(frame());
  }
  if (!handled) {
    QWidget::keyPressEvent(event);
  }
}

void SunburstWidget::contextMenuEvent(QContextMenuEvent* event) {
  // Only the disc takes the pointer; without a picture, its one-point centre.
  const SunburstInteraction::Frame now = frame();
  const QPointF offset = event->pos() - QPointF(now.centre.x, now.centre.y);
  // A menu opened from the keyboard skips this test, since its position is not a pointer's.
  // Without a picture in a 400 by 300 view the centre is (200, 150): a click exactly there passes,
  // one at (201, 150) is 1 away, more than 0.5, and is ignored, which lets the parent handle it.
  if (event->reason() == QContextMenuEvent::Mouse && std::hypot(offset.x(), offset.y()) > std::max(now.radius, 0.5)) {
    event->ignore();
    return;
  }
  const NodeContextMenu menu =
      VisualizationContextMenu::make(model_, {interaction_.menuTarget(now), true, false, false}, hooks_.menuEnvironment);
  NodeContextMenuView view(menu, this);
  view.exec(event->globalPos());
}

void SunburstWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  interaction_.keyboardFocused = false;
}

}  // namespace quorrel
