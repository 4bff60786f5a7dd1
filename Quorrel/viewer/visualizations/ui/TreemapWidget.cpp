/*
 * Shows the published treemap render of the zoomed folder and turns pointer, key, setting and
 * model changes into repaints and layout requests. Model changes come in through requestPicture(),
 * which compares a snapshot of the inputs with the last one. Settings and resizes come in through
 * handle(). Both ask state_ for a priority and pass it to request(). Painting starts from
 * renderChoice(), where a matching render fits the view exactly and a drawn one may be only a
 * fallback. Labels and highlights come from preparation_, whose callback repaints, while selection
 * and hover are added at each paint. The optional observed_ is set only while the treemap is on
 * screen, and without it nothing is requested.
 */
#include "Quorrel/viewer/visualizations/ui/TreemapWidget.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/visualizations/VisualizationItemOpening.h"
#include "Quorrel/viewer/window/ui/NodeContextMenuView.h"
#include "Quorrel/viewer/window/ui/SecondaryClickObserver.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/viewer/visualizations/render/TreemapOverlays.h"
#include "Quorrel/viewer/visualizations/render/TreemapQtTextMetrics.h"
#include "Quorrel/viewer/visualizations/ui/SemanticColorLegendView.h"
#include "Quorrel/viewer/visualizations/ui/TreemapExplainControl.h"
#include "Quorrel/viewer/visualizations/ui/TreemapGrowthStatusCard.h"
#include "Quorrel/viewer/visualizations/ui/VisualizationAccessible.h"
#include "Quorrel/viewer/visualizations/ui/VisualizationBadgeProxy.h"
#include "Quorrel/viewer/visualizations/ui/VisualizationContextMenu.h"
#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {
namespace {

TreemapInteraction::Point treemapPointOf(const QPointF& point) { return {point.x(), point.y()}; }

// Gives no direction for a key that is not an arrow, so that keyPressEvent can go on to its Return
// and Enter test.
std::optional<TreemapKeyboardNavigator::Direction> treemapDirectionOf(int key) {
  switch (key) {
    case Qt::Key_Left:
      return TreemapKeyboardNavigator::Direction::left;
    case Qt::Key_Right:
      return TreemapKeyboardNavigator::Direction::right;
    case Qt::Key_Up:
      return TreemapKeyboardNavigator::Direction::up;
    case Qt::Key_Down:
      return TreemapKeyboardNavigator::Direction::down;
    default:
      return std::nullopt;
  }
}

}  // namespace

// The parameters are moved from, so state_ reads the member settings_, which has to stay declared
// before it in the class. The callbacks hold `this` and read the other members only when they are
// called.
TreemapWidget::TreemapWidget(std::shared_ptr<ViewerViewModel> model, ViewerRenderRequests* requests,
                             std::shared_ptr<UserDefaults> settings, Environment environment, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      requests_(requests),
      settings_(std::move(settings)),
      environment_(environment),
      state_(*settings_),
      interaction_({.onTap = [this](const std::string& path) {
                      // A tile picked in the map is shown and selected in the file list below.
                      model_->navigation().revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::committed);
                    },
                    .onBrowse = [this](const std::string& path) { browseVisualizationItem(*model_, path); },
                    .onShowStorageAccountingDetails =
                        [this](TreemapCapacityBand band) {
                          // Tested at each call, since hooks_ is empty until setHooks() runs and
                          // may then still leave this function unset.
                          if (hooks_.showStorageAccountingDetails) {
                            hooks_.showStorageAccountingDetails(band);
                          }
                        },
                    .revealWithoutHistory =
                        [this](const std::string& path) {
                          // The transient policy shows the item in the file list as a tap does,
                          // but not as a committed step of the selection history.
                          model_->navigation().revealInFileBrowser(path, ViewerViewModel::SelectionHistoryPolicy::transient);
                        }}),
      tooltip_(environment.clock, environment.mainQueue, [this] { updateHover(); }),
      legend_(*this, QStringLiteral("viewer.treemap.legend"), SemanticColorLegendOverlay::Placement::topTrailing),
      preparation_(ComputeExecutor::shared(), environment.mainQueue, [this] { update(); }) {
  VisualizationAccessible<TreemapWidget>::install();
  // Secondary clicks come through this observer because mousePressEvent acts on the left button
  // alone. They record in interaction_ what contextMenu() later takes its target from.
  new SecondaryClickObserver(this, [this](QPointF at) {
    interaction_.secondaryClick(frame(), treemapPointOf(at));
    syncFocus();
    update();
  });
  explain_ = new TreemapExplainControl(this);
  explain_->hide();
  limitBadge_ = new VisualizationBadgeProxy(QStringLiteral("viewer.treemap.highlight-limited"), this);
  // The control lies over the unscanned tile and takes its clicks, so it has to open the details
  // itself; a click on it never reaches interaction_.
  connect(explain_, &QAbstractButton::clicked, this, [this] {
    if (hooks_.showStorageAccountingDetails) {
      hooks_.showStorageAccountingDetails(TreemapCapacityBand::otherUsed);
    }
  });
  // After the children exist: a palette change already asks the overlays to follow.
  setObjectName(QStringLiteral("viewer.treemap.canvas"));
  setMinimumWidth(460);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Every paint covers the whole view itself: a picture needs no background under it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The same role gives the colour of the fills in paintEvent and the background handed to the
  // layer preparation, so the two agree.
  setBackgroundRole(QPalette::Base);
  // Without tracking, Qt sends move events only while a button is held, and the tooltip and
  // caption would not follow a bare pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  observeSettings();
  // Both the item selection and the selected path shape the selection rectangles, so either one
  // raises the counter that frontLayerInputs compares with its cached value.
  selectionTokens_.push_back(model_->navigation().itemSelection.subscribe([this](const BrowserItemSelection&) { ++selectionRevision_; }));
  selectionTokens_.push_back(
      model_->navigation().selectedNodePath.subscribe([this](const std::optional<std::string>&) { ++selectionRevision_; }));
}

TreemapWidget::~TreemapWidget() = default;

// The Explain control depends on the storage hook and the search highlight on the investigation
// hook, so both the overlays and the picture are brought up to date.
void TreemapWidget::setHooks(Hooks hooks) {
  hooks_ = std::move(hooks);
  updateOverlays();
  update();
}

// The tokens are kept in notificationTokens_ for the life of the view. Handlers are delivered on
// the main queue, where the rest of the view's state is used.
void TreemapWidget::observeSettings() {
  NotificationCenter& center = environment_.notifications;
  const auto onMain = [this, &center](std::string_view name, std::function<void()> handler) {
    notificationTokens_.push_back(center.addObserver(std::string(name), environment_.mainQueue,
                                                     [handler = std::move(handler)](const Notification&) { handler(); }));
  };
  namespace notify = settings_notifications;
  onMain(notify::freeSpaceSettingsChanged, [this] { handle(TreemapTrigger::freeSpaceSettingsChanged); });
  onMain(notify::treemapLayoutSettingsChanged, [this] { handle(TreemapTrigger::treemapLayoutSettingsChanged); });
  onMain(notify::colorThemeChanged, [this] { handle(TreemapTrigger::colorThemeChanged); });
  onMain(notify::semanticColorModeChanged, [this] { handle(TreemapTrigger::semanticColorModeChanged); });
  onMain(notify::aiModelPatternSettingsChanged, [this] { handle(TreemapTrigger::aiModelPatternSettingsChanged); });
  // The legend's visibility changes nothing in the picture, so this goes past handle() and asks
  // for no layout.
  onMain(notify::semanticColorLegendVisibilityChanged, [this] { updateOverlays(); });
  // The notification's object is handed over with this viewer's instance ID, so that interaction_
  // can tell whether the request is meant for this window. syncFocus() then takes the Qt focus
  // only if keyboardFocused is set.
  notificationTokens_.push_back(center.addObserver(
      std::string(kFocusVisualizationNotification), environment_.mainQueue, [this](const Notification& notification) {
        interaction_.focusRequested(notification.object, model_->viewerInstanceID().text());
        syncFocus();
      }));
}

// Null while another visualization is active, which leaves renderChoice() without a published
// picture to choose from.
std::shared_ptr<const TreemapRender> TreemapWidget::publishedRender() const {
  if (*model_->navigation().activeVisualization != VisualizationKind::treemap) {
    return nullptr;
  }
  return ViewerRenderRequests::treemapRenderOf(*model_->treemapRender);
}

bool TreemapWidget::isDark() const { return ViewerWindowColors::isDark(palette()); }

// Describes the picture this view needs at this moment. A published render is measured against it,
// so what shapes a render must be listed here, or an outdated one would pass as matching.
TreemapViewFit TreemapWidget::fit() const {
  return {*model_->navigation().treemapZoomedPath,
          static_cast<double>(width()),
          static_cast<double>(height()),
          devicePixelRatioF(),
          isDark() ? ColorMode::dark : ColorMode::light,
          state_.colorTheme(),
          state_.semanticColorMode(),
          state_.aiModelPatternEnabled()};
}

// A folder with nothing to draw gives an empty choice even when a render is published. Matching
// and drawn are then both null, and paintEvent shows the text instead.
TreemapRenderChoice TreemapWidget::renderChoice() const {
  if (nothingToDrawText()) {
    return {};
  }
  return TreemapRenderChoice::of(publishedRender(), fit());
}

// Built afresh for each event and meant to be used at once: the index is a raw pointer into the
// published render. With only a fallback picture the tiles stay empty while the paths are still
// filled in.
TreemapInteraction::Frame TreemapWidget::frame() const {
  TreemapInteraction::Frame frame;
  frame.parentPath = *model_->navigation().treemapZoomedPath;
  frame.selectedPath = *model_->navigation().selectedNodePath;
  if (const auto matching = renderChoice().matching) {
    // The model keeps the published render alive until the next one replaces it on this queue.
    frame.leaves = *matching->leaves;
    frame.containers = *matching->containers;
    frame.index = matching->interactionIndex.get();
  }
  return frame;
}

// What requestPicture() compares between two calls. The scan state is reduced to complete or not,
// so a step from one unfinished state to another counts as no change here.
TreemapObservedInputs TreemapWidget::observedInputs() const {
  return {model_->snapshotRoot->has_value(),
          *model_->snapshotIndexVersion,
          *model_->scanState == ViewerScanState::complete,
          *model_->growthBaseline().baselineDate,
          *model_->fileKinds().selectedFileKindCategory,
          *model_->navigation().treemapZoomedPath,
          isDark() ? ColorMode::dark : ColorMode::light,
          devicePixelRatioF(),
          *model_->capacity().showFreeSpace,
          *model_->capacity().showOtherUsedSpace,
          *model_->capacity().animatedFreeSpaceBytes};
}

// The one gate before the layout requests. A missing priority means the trigger needs no new
// layout; the request is also dropped without a requests object, off screen, or while another
// visualization is active.
void TreemapWidget::request(std::optional<TreemapRequestPriority> priority) {
  if (!priority || requests_ == nullptr || !observed_ || *model_->navigation().activeVisualization != VisualizationKind::treemap) {
    return;
  }
  // The colour scheme comes from the last snapshot and not from the palette, so requestPicture()
  // has to store the new snapshot before it calls this.
  requests_->requestTreemapLayout(state_.coloring(observed_->colorScheme, *model_->scanEarliestPlausibleModificationDate),
                                  *priority, width(), height(), devicePixelRatioF());
}

// Repaints even when no layout is asked for, since some settings change only what is drawn over
// the picture or in the overlays.
void TreemapWidget::handle(TreemapTrigger trigger) {
  request(state_.handle(trigger, *settings_));
  updateOverlays();
  update();
}

void TreemapWidget::setAgeHorizon(Timestamp date) {
  request(state_.setAgeHorizon(date));
  updateOverlays();
}

void TreemapWidget::requestPicture() {
  const bool onScreen = isVisible() && *model_->navigation().activeVisualization == VisualizationKind::treemap;
  if (!onScreen) {
    // Dropping the snapshot makes the next showing count as an appearance, not as a list of
    // differences from a state that may be long out of date.
    observed_.reset();
    updateOverlays();
    return;
  }
  const std::optional<Timestamp> earliest = *model_->scanEarliestPlausibleModificationDate;
  if (observedEarliestDate_ != earliest) {
    // Has to be read before the assignment, which fills the optional; after it, every date would
    // look like a later change.
    const bool first = !observedEarliestDate_.has_value();
    observedEarliestDate_ = earliest;
    // The horizon starts at the scan's date; only later changes may ask for a layout.
    const auto priority = state_.scanEarliestDateChanged(earliest);
    if (!first) {
      // When the view is just coming on screen observed_ is still empty, so request() drops this
      // one and the appeared trigger below does the asking.
      request(priority);
    }
  }
  const TreemapObservedInputs now = observedInputs();
  if (!observed_) {
    // Stored first, because request() returns early without a snapshot.
    observed_ = now;
    request(state_.handle(TreemapTrigger::appeared, *settings_));
  } else {
    // The differences are taken before the old snapshot is overwritten. The new one is in place
    // before the triggers run, so each request carries the new colour scheme. One call may find
    // several changes, and each goes through state_ on its own.
    const auto triggers = TreemapObservedInputs::changes(*observed_, now);
    observed_ = now;
    for (const TreemapTrigger trigger : triggers) {
      request(state_.handle(trigger, *settings_));
    }
  }
  updateOverlays();
}

void TreemapWidget::updateOverlays() {
  updateLegend();
  updateGrowthCard();
  updateExplainControl();
}

void TreemapWidget::updateLegend() {
  if (!observed_ || !SettingsStore::semanticColorLegendVisible(*settings_)) {
    // Showing no inputs is how the legend is taken down, both off screen and when the setting
    // hides it.
    legend_.show(std::nullopt, {});
    return;
  }
  // The drawn render is used, not just a matching one, so the entries describe the picture on
  // screen even while that is a fallback.
  const auto drawn = renderChoice().drawn;
  SemanticColorLegendContent::Inputs inputs;
  inputs.mode = state_.semanticColorMode();
  inputs.entries = TreemapOverlays::legendEntries(drawn.get(), state_.semanticColorMode(), state_.colorTheme());
  inputs.availableModes.assign(kTreemapSemanticColorModes.begin(), kTreemapSemanticColorModes.end());
  inputs.visualizationName = "Treemap";
  const std::optional<Timestamp> earliest = *model_->scanEarliestPlausibleModificationDate;
  // Until a horizon has been set, the control stands at the scan's earliest date, which is also
  // its lower end.
  inputs.ageHorizonDate = state_.ageHorizonDate() ? state_.ageHorizonDate() : earliest;
  inputs.ageHorizonEarliestDate = earliest;
  // The first two callbacks only write a setting and share ownership of the store; the view
  // listens for both settings in observeSettings(). The horizon is not written there: it goes
  // straight to state_ through setAgeHorizon().
  legend_.show(std::move(inputs),
               {.onSelectMode = [settings = settings_](SemanticColorMode mode) { SettingsStore::setSemanticColorMode(mode, *settings); },
                .onHide = [settings = settings_] { SettingsStore::setSemanticColorLegendVisible(false, *settings); },
                .onAgeHorizonChange = [this](Timestamp date) { setAgeHorizon(date); }});
}

// Builds a new card only when the presentation differs or the old card is gone, but places it on
// every call, so it stays centred as the view is resized.
void TreemapWidget::updateGrowthCard() {
  if (!observed_ || state_.semanticColorMode() != SemanticColorMode::growthDelta) {
    retireVisualizationOverlay(growthCard_);
    growthCardPresentation_.reset();
    return;
  }
  const DeltaTreemapStatePresentation presentation =
      DeltaTreemapStatePresentation::of(model_->deltaTreemap().deltaTreemapState());
  if (!growthCard_ || growthCardPresentation_ != presentation) {
    retireVisualizationOverlay(growthCard_);
    growthCardPresentation_ = presentation;
    growthCard_ = new TreemapGrowthStatusCard(
        presentation,
        [this](DeltaTreemapStatePresentation::Action action) {
          if (action == DeltaTreemapStatePresentation::Action::setBaseline) {
            model_->growthBaseline().saveStartingScan();
          } else {
            handle(TreemapTrigger::growthRetry);
          }
        },
        this);
    growthCard_->show();
  }
  const int padding = static_cast<int>(TreemapLayerPainter::kOverlayPadding);
  // Held at zero, since a view narrower than two paddings would otherwise give the card a negative
  // width.
  const int available = std::max(width() - 2 * padding, 0);
  // The smallest of the wanted width, the room and the card's maximum wins. With a padding of 12,
  // a view 460 wide leaves 436; a hint of 500 and a maximum of 430 give 430, placed at x = 15.
  const int cardWidth = std::min(growthCard_->sizeHint().width(), std::min(available, growthCard_->maximumWidth()));
  // The height depends on how the text wraps at this width. Qt answers -1 for a widget whose
  // height does not depend on its width, and then the size hint's height is used.
  const int cardHeight = growthCard_->heightForWidth(cardWidth) > 0 ? growthCard_->heightForWidth(cardWidth)
                                                                    : growthCard_->sizeHint().height();
  growthCard_->setGeometry((width() - cardWidth) / 2, padding, cardWidth, cardHeight);
  growthCard_->raise();
}

// Needs a matching render, because a fallback's tiles may lie elsewhere in this view, and the
// storage hook, because without it a click would do nothing.
void TreemapWidget::updateExplainControl() {
  const auto matching = renderChoice().matching;
  const std::optional<LayoutRect> tile =
      matching && hooks_.showStorageAccountingDetails && observed_
          ? treemapUnscannedTileRect(*model_->scanState == ViewerScanState::complete, *matching->leaves)
          : std::nullopt;
  if (!tile) {
    explain_->hide();
    return;
  }
  const TreemapQtTextMetrics metrics;
  const TreemapLabelLayout layout(metrics, {}, {10, TreemapFont::Weight::semibold});
  explain_->setForm(layout.explainChipForm(tile->width));
  // Rounded outwards so that the control covers the whole tile: x = 10.4 with width 50.3 ends at
  // 60.7 and becomes 10 to 61, a width of 51.
  explain_->setGeometry(QRectF(tile->x, tile->y, tile->width, tile->height).toAlignedRect());
  explain_->show();
  explain_->raise();
}

// An unknown node gives no text, since nothing can be said of its contents; the placeholder then
// falls back to its other messages.
std::optional<QString> TreemapWidget::nothingToDrawText() const {
  const std::optional<IndexNodeView> zoomed = model_->node(*model_->navigation().treemapZoomedPath);
  if (!zoomed) {
    return std::nullopt;
  }
  // Tested before the size, as a folder without children may also have size zero and would get the
  // less exact message.
  if (zoomed->children().empty()) {
    return QStringLiteral("This folder is empty.");
  }
  // Every tile would have no area: files without allocated blocks (empty or sparse) take no space.
  if (zoomed->size() <= 0) {
    return QStringLiteral("Nothing in this folder takes up disk space.");
  }
  return std::nullopt;
}

// The order of the tests decides the message: a drawn picture needs none, a missing snapshot is
// explained before anything about the folder, and only then does the kind of visualization matter.
QString TreemapWidget::placeholderText() const {
  if (renderChoice().drawn) {
    return {};
  }
  const VisualizationKind kind = *model_->navigation().activeVisualization;
  if (!model_->snapshotRoot->has_value()) {
    return *model_->scanState == ViewerScanState::scanning ? QStringLiteral("Scanning…")
                                                            : QStringLiteral("Nothing was scanned.");
  }
  if (kind == VisualizationKind::treemap) {
    // One tile filling the view would read as one huge file.
    return nothingToDrawText().value_or(QStringLiteral("Laying out the treemap…"));
  }
  const auto title = visualizationTitle(kind);
  // The title is passed with its length, so it need not end in a null character.
  return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())) + QStringLiteral(" is not drawn here yet.");
}

TreemapAccessibilityText TreemapWidget::accessibilityText() const {
  const TreemapRenderChoice choice = renderChoice();
  std::optional<TreemapRender::Leaf> selected;
  if (choice.matching && choice.matching->interactionIndex && model_->navigation().selectedNodePath->has_value()) {
    // A selected item too small or too deep to have its own tile is spoken for by the tile of its
    // nearest ancestor. The copy in `selected` has to outlive `inputs`, which only points to it.
    selected = choice.matching->interactionIndex->leafForPathOrAncestor(**model_->navigation().selectedNodePath,
                                                                        *choice.matching->leaves);
  }
  const TreemapLayoutKey* key = choice.drawn ? &choice.drawn->key : nullptr;
  const auto unixTime = [](std::int64_t seconds) { return Timestamp(std::chrono::seconds(seconds)); };
  TreemapAccessibilityText::Inputs inputs;
  inputs.parentPath = *model_->navigation().treemapZoomedPath;
  inputs.selectedTile = selected ? &*selected : nullptr;
  inputs.mode = state_.semanticColorMode();
  inputs.theme = state_.colorTheme();
  inputs.aiModelPatternEnabled = state_.aiModelPatternEnabled();
  // Ages are told from the reference time the drawn picture was coloured with, so words and
  // colours agree. A time below 1 counts as unset: the reference then becomes the current time and
  // the horizon is left out.
  inputs.referenceDate = key && key->semanticReferenceTime >= 1 ? unixTime(key->semanticReferenceTime) : currentTimestamp();
  if (key && key->semanticAgeHorizonTime >= 1) {
    inputs.horizonDate = unixTime(key->semanticAgeHorizonTime);
  }
  inputs.deltaState = model_->deltaTreemap().deltaTreemapState();
  return TreemapAccessibilityText::of(inputs);
}

// Gathers all that the labels and highlights are prepared from. A value that affects them but is
// missing here could change without new layers being asked for.
TreemapLayerPreparation::Inputs TreemapWidget::preparationInputs(const TreemapRenderChoice& choice) const {
  TreemapLayerPreparation::Inputs inputs;
  inputs.render = choice.matching;
  inputs.size = QSizeF(width(), height());
  inputs.scale = devicePixelRatioF();
  inputs.dark = isDark();
  inputs.background = palette().color(backgroundRole());
  inputs.labelFontSize = TreemapLabelLayout::sanitizedFontSize(SettingsStore::read(*settings_, settings::treemapLabelFontSize));
  inputs.labelMinimumWidth =
      TreemapLabelLayout::sanitizedMinimumWidth(SettingsStore::read(*settings_, settings::treemapLabelMinimumWidth));
  inputs.category = *model_->fileKinds().selectedFileKindCategory;
  if (hooks_.investigation) {
    // The hook is called once and its state moved on only when the search is active, so an
    // inactive search leaves no filter and darkens nothing.
    if (InvestigationPresentationState search = hooks_.investigation(); search.isActive) {
      inputs.search = std::move(search);
    }
  }
  return inputs;
}

// Runs at every paint and every pointer move, so the selection's rectangles are kept in the
// mutable selectionRects_. The result points to the drawn render without owning it and must not
// outlast it.
TreemapLayerPainter::Inputs TreemapWidget::frontLayerInputs(const TreemapRenderChoice& choice) const {
  TreemapLayerPainter::Inputs inputs;
  inputs.size = QSizeF(width(), height());
  inputs.drawn = choice.drawn.get();
  inputs.dark = isDark();
  if (choice.matching) {
    const TreemapRender* render = choice.matching.get();
    // The cache holds for one render, one selection revision and one view size; a change in any of
    // them works the rectangles out again.
    if (!selectionRects_ || selectionRects_->render != render || selectionRects_->revision != selectionRevision_ ||
        selectionRects_->size != inputs.size) {
      const BrowserItemSelection& items = *model_->navigation().itemSelection;
      // The set is filled only for a real multiple selection. With one path or none it stays
      // empty, and the selected node path alone is passed on.
      const std::set<std::string> many = items.paths.size() > 1
                                             ? std::set<std::string>(items.paths.begin(), items.paths.end())
                                             : std::set<std::string>{};
      const std::set<std::string> selected = TreemapHighlights::effectiveSelection(*model_->navigation().selectedNodePath, many);
      SelectionRects rects{render, selectionRevision_, inputs.size, {}, {}};
      if (!selected.empty()) {
        rects.selection = TreemapHighlights::selection(selected, render->interactionIndex.get(), *render->leaves,
                                                       *render->containers, *model_->navigation().treemapZoomedPath,
                                                       std::pair<double, double>(width(), height()));
        rects.capacityTiles = TreemapHighlights::capacityTileRects(*render->leaves);
      }
      selectionRects_ = std::move(rects);
    }
    inputs.selection = selectionRects_->selection;
    inputs.capacityTiles = selectionRects_->capacityTiles;
  }
  if (interaction_.hoverLocation) {
    inputs.hover = QPointF(interaction_.hoverLocation->x, interaction_.hoverLocation->y);
    inputs.tooltip = tooltip_.shownText();
    inputs.growthCaption = TreemapOverlays::hoveredGrowthTile(
        choice.matching.get(), state_.semanticColorMode(), model_->deltaTreemap().deltaTreemapState(),
        std::pair<double, double>(interaction_.hoverLocation->x, interaction_.hoverLocation->y));
  }
  return inputs;
}

// Compares nothing but size and scale, on purpose: layers with an older selection of labels or
// highlights may still stand in, but an image of another pixel size would not line up with the
// tiles.
bool TreemapWidget::preparedLayersFit(const TreemapLayerPreparation::Layers& layers) const {
  return layers.inputs.size == QSizeF(width(), height()) && layers.inputs.scale == devicePixelRatioF();
}

TreemapLayerPainter::Inputs TreemapWidget::layerInputs() const {
  const TreemapRenderChoice choice = renderChoice();
  TreemapLayerPainter::Inputs inputs = frontLayerInputs(choice);
  const TreemapLayerPreparation::Inputs prepared = preparationInputs(choice);
  inputs.labelFontSize = prepared.labelFontSize;
  // With a matching render but no usable layers, neither branch applies, and labels and highlights
  // are left empty until the preparation has finished.
  if (const auto& layers = preparation_.layers(); choice.matching && layers && preparedLayersFit(*layers)) {
    inputs.labels = layers->labels;
    inputs.category = layers->category;
    inputs.filter = layers->filter;
  } else if (!choice.matching) {
    // Only a fallback picture: no tiles to light, but a highlight still darkens it.
    if (prepared.category) {
      // An engaged value without tiles differs from no value: it dims the whole picture, while an
      // absent one means that no highlight is on.
      inputs.category = TreemapHighlights::Lit{};
    }
    if (prepared.search) {
      inputs.filter = TreemapHighlights::Lit{};
    }
  }
  return inputs;
}

// Without a matching render there is nothing to prepare, so this counts as current and a caller
// does not wait in vain.
bool TreemapWidget::layersCurrent() const { return !renderChoice().matching || preparation_.isCurrent(); }

// Chooses between the prepared image with the front layers, the drawn render painted directly, and
// a text. Each of them covers the whole view, as the opaque paint attribute demands.
void TreemapWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const TreemapRenderChoice choice = renderChoice();
  const auto& layers = preparation_.layers();
  if (choice.matching) {
    // Asked for at every paint, so no other place has to track what outdates the layers. The
    // finished preparation calls update(), which leads back here, so repainting settles only if
    // unchanged inputs start no new work.
    preparation_.request(preparationInputs(choice));
  }
  const TreemapLayerPainter::Inputs front = frontLayerInputs(choice);
  TreemapLayerPainter::Inputs painted = front;  // with the highlight the picture shows
  if (choice.matching && layers && preparedLayersFit(*layers)) {
    // Until newer layers are ready the last ones stand in, so labels never blink out.
    TreemapLayerPainter::paintOver(painter, layers->image, front);
    // The highlight is taken from the layers on screen and not from the newest state, so the badge
    // below speaks of what is really shown.
    painted.category = layers->category;
  } else if (choice.drawn) {
    painter.fillRect(rect(), palette().color(backgroundRole()));
    if (!choice.matching) {
      // Only a fallback needs the full set here, for its dimming. A matching render whose layers
      // are not ready is painted with the front inputs alone, so without labels.
      painted = layerInputs();
    }
    TreemapLayerPainter::paint(painter, painted);
  } else {
    painter.fillRect(rect(), palette().color(backgroundRole()));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, placeholderText());
  }
  // Painting on this view is closed before the badge's widget is moved and the observer is told.
  painter.end();
  // The badge's place is known once the frame is; its stand-in follows each paint.
  const std::optional<QRectF> badge = TreemapLayerPainter::limitBadgeRect(painted);
  limitBadge_->place(badge ? std::optional(badge->toAlignedRect()) : std::nullopt,
                     QStringLiteral("Treemap highlight is partial because the matching tile limit was reached"),
                     QStringLiteral("More than %1 matching tiles; the remaining matches stay dimmed to protect "
                                    "responsiveness.")
                         .arg(QLocale().toString(static_cast<qlonglong>(TreemapHighlights::kHighlightLimit))));
  // Remembered so that updateHover() can also repaint the place a tooltip or caption has left.
  hoverPainted_ = TreemapLayerPainter::hoverBounds(front).toAlignedRect();
  if (paintObserver_) {
    paintObserver_();
  }
}

// Joins the area last painted with the one needed now. If only the new area were repainted, a
// moved tooltip would leave its old image behind; repainting the whole view would cost more at
// each pointer move.
void TreemapWidget::updateHover() {
  const QRect now = TreemapLayerPainter::hoverBounds(frontLayerInputs(renderChoice())).toAlignedRect();
  update(QRegion(hoverPainted_) | now);
}

void TreemapWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Sizes set before the view is shown ask for nothing; the appeared trigger uses whatever size
  // the view has by then.
  if (observed_) {
    handle(TreemapTrigger::sizeChanged);
  }
}

void TreemapWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  requestPicture();
}

// Moved to a screen of another scale, the picture asks for a layout of its new pixel size.
bool TreemapWidget::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ScreenChangeInternal) {
    // The device pixel ratio is part of the snapshot, so moving between screens of the same scale
    // adds no difference here.
    requestPicture();
  }
  return handled;
}

void TreemapWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The base class has run by now. In the snapshot the palette counts only as dark or light, so a
  // new palette of the same kind does not alter the colour scheme.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    requestPicture();
  }
}

// Brings the Qt focus in line with interaction_ in one direction only: it takes focus but never
// gives it up. The other direction is focusOutEvent's.
void TreemapWidget::syncFocus() {
  if (interaction_.keyboardFocused && !hasFocus()) {
    setFocus(Qt::MouseFocusReason);
  }
}

void TreemapWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    interaction_.click(frame(), treemapPointOf(event->position()));
    syncFocus();
    update();
  }
}

// Qt sends an ordinary press before the double click, so interaction_ has already handled a click
// at this place when this runs.
void TreemapWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    interaction_.doubleClick(frame(), treemapPointOf(event->position()));
    syncFocus();
  }
}

void TreemapWidget::mouseMoveEvent(QMouseEvent* event) {
  const TreemapInteraction::Point at = treemapPointOf(event->position());
  // Stored before updateHover(), which works out the new bounds from it. The tooltip's own text
  // may follow later, and its callback then calls updateHover() again.
  interaction_.hoverLocation = at;
  tooltip_.schedule(TreemapInteraction::tooltipText(frame(), at));
  updateHover();
}

void TreemapWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  interaction_.hoverLocation.reset();
  // Scheduling no text withdraws the tooltip, so that one still waiting does not appear after the
  // pointer has left.
  tooltip_.schedule(std::nullopt);
  updateHover();
}

void TreemapWidget::keyPressEvent(QKeyEvent* event) {
  bool handled = false;
  // An arrow pressed with a modifier is not taken for navigation and goes on to the base class.
  if (const auto direction = treemapDirectionOf(event->key()); direction && event->modifiers() == Qt::NoModifier) {
    handled = interaction_.arrowKey(frame(), *direction);
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    handled = interaction_.returnKey(frame());
  }
  if (!handled) {
    // The base class ignores a key it has no use for, which lets Qt offer it to the parent widget.
    // Swallowing it here would cut off the window's own key handling.
    QWidget::keyPressEvent(event);
  }
}

// No pointer position is passed: the target follows from the frame and from what interaction_
// already holds, so a secondary click has to be recorded before the menu is built.
NodeContextMenu TreemapWidget::contextMenu() const {
  const TreemapInteraction::MenuTarget target = interaction_.menuTarget(frame());
  return VisualizationContextMenu::make(
      model_, {target.path, target.allowsRescan, target.representsAIModelStorage, true}, hooks_.menuEnvironment);
}

void TreemapWidget::contextMenuEvent(QContextMenuEvent* event) {
  NodeContextMenuView menu(contextMenu(), this);
  menu.exec(event->globalPos());
}

void TreemapWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  // Cleared with the Qt focus, or the next syncFocus() would find the flag still set and pull the
  // focus back.
  interaction_.keyboardFocused = false;
}

}  // namespace quorrel
