/*
 * Builds a settings page of titled groups and keeps its controls in step with a
 * VisualizationTabModel. The constructor makes the model, then the groups, and subscribes
 * refresh() to the model's changed event once the widgets exist, because refresh() dereferences
 * them. A user action calls a model setter or step function; when the model reports the change,
 * refresh() copies its values back into the controls. Choice controls carry positions, not values:
 * a combo row or radio id stands for an enum value or an array index, and refresh() maps values
 * back to the same positions.
 */
#include "Quorrel/settings/ui/VisualizationTabView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/settings/ui/SettingsStepperRow.h"
#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/settings/ui/TreemapLabelSettingsView.h"
#include "Quorrel/settings/ui/VisualizationCustomColorEditor.h"
#include "Quorrel/viewer/window/ui/AIModelPatternSwatch.h"

namespace quorrel {
namespace {

// Logical pixels, not device pixels; themeSwatchPixmap() scales them by the screen's ratio.
constexpr int kSwatchDiameter = 8;
constexpr int kSwatchGap = 2;
// Nine dots have eight gaps between them: 9 * 8 + 8 * 2 = 88 wide and 8 high. The 9 has to match
// the array length that themeSwatchPixmap() takes, or dots would be cut off or space left over.
constexpr QSize kSwatchRowSize(9 * kSwatchDiameter + 8 * kSwatchGap, kSwatchDiameter);

// Prefixes a control's short name, so "step-delay" becomes "settings.visualization.step-delay".
QString vizName(std::string_view control) { return QStringLiteral("settings.visualization.") + settingsText(control); }

// Names a control for a screen reader: its label, its hint and its help tooltip.
void describeVizControl(QWidget* control, std::string_view name, std::string_view label, std::string_view hint,
                        std::string_view help) {
  control->setObjectName(vizName(name));
  // Callers pass an empty label for check boxes whose caption already says enough. Leaving the
  // accessible name unset lets Qt fall back to that caption.
  if (!label.empty()) {
    control->setAccessibleName(settingsText(label));
  }
  control->setAccessibleDescription(settingsText(hint));
  if (!help.empty()) {
    control->setToolTip(settingsText(help));
  }
}

// Gives the group a QVBoxLayout. addToVizGroup() and the addLayout() calls in makeColorsGroup()
// cast to that type without a check, so another layout here would break them. The parent page owns
// the box; the constructor then places it in its column.
QGroupBox* makeVizGroup(std::string_view title, QWidget* parent) {
  auto* group = new QGroupBox(settingsText(title), parent);
  auto* column = new QVBoxLayout(group);
  column->setSpacing(8);
  return group;
}

// Takes only groups from makeVizGroup(), because the static_cast relies on their layout type.
// Widgets appear in the order they are added.
void addToVizGroup(QGroupBox* group, QWidget* widget) { static_cast<QVBoxLayout*>(group->layout())->addWidget(widget); }

// A row of mutually exclusive choices after its title; each button's id is its index in `titles`.
QButtonGroup* makeVizChoices(QGroupBox* group, std::string_view title, std::string_view name,
                             const std::vector<std::pair<std::string, std::string>>& titlesAndRawValues,
                             QWidget** rowOut = nullptr) {
  // The row is the parent of the label, the buttons and the QButtonGroup, so they are deleted
  // together.
  auto* row = new QWidget(group);
  row->setObjectName(vizName(name));
  row->setAccessibleName(settingsText(title));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(settingsText(title), row));
  layout->addSpacing(8);
  auto* buttons = new QButtonGroup(row);
  for (std::size_t index = 0; index < titlesAndRawValues.size(); ++index) {
    const auto& [text, raw] = titlesAndRawValues[index];
    auto* radio = new QRadioButton(settingsText(text), row);
    // For the name "scan-fills" and a raw value "x" the button is called
    // "settings.visualization.scan-fills.x".
    radio->setObjectName(vizName(name) + QLatin1Char('.') + settingsText(raw));
    // The explicit id is needed: without one QButtonGroup hands out negative ids, which the
    // idClicked handlers could not use as array indexes.
    buttons->addButton(radio, static_cast<int>(index));
    layout->addWidget(radio);
  }
  // The stretch takes the spare width, so the buttons stay packed beside the title.
  layout->addStretch(1);
  addToVizGroup(group, row);
  // A QButtonGroup is not a widget, so callers that describe or disable the whole row need the row
  // itself.
  if (rowOut != nullptr) {
    *rowOut = row;
  }
  return buttons;
}

// Draws the nine dots at the screen's density. With a ratio of 2 the pixmap is 176 by 16 device
// pixels, while the drawing below still works in the 88 by 8 logical size.
QPixmap themeSwatchPixmap(const std::array<SRGBComponents, 9>& colours, qreal ratio) {
  QPixmap pixmap(kSwatchRowSize * ratio);
  // Set before the painter is opened, so that its coordinates are logical. Otherwise, at a ratio
  // of 2, the dots would fill only the top-left quarter.
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap has undefined content, so it is cleared for the gaps and corners to show the
  // background behind the icon.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (std::size_t index = 0; index < colours.size(); ++index) {
    const auto& [red, green, blue] = colours[index];
    painter.setBrush(QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue)));
    // Each dot starts 10 pixels after the one before it: index 0 at x = 0, index 8 at x = 80,
    // ending at 88, the full row width.
    painter.drawEllipse(QRectF(static_cast<double>(index) * (kSwatchDiameter + kSwatchGap), 0, kSwatchDiameter,
                               kSwatchDiameter));
  }
  return pixmap;
}

// Turns enum cases into the text and raw-value pairs that makeVizChoices() takes. title() and
// rawValue() are overloads picked by the enum type, so an enum used here needs both. The order is
// kept, which makes a button's id the index of its case in the array passed in.
template <class Enum, std::size_t N>
std::vector<std::pair<std::string, std::string>> vizChoiceTitles(const std::array<Enum, N>& cases) {
  std::vector<std::pair<std::string, std::string>> titles;
  for (const Enum value : cases) {
    titles.emplace_back(std::string(title(value)), std::string(rawValue(value)));
  }
  return titles;
}

// In these three arrays the order is both the button order and the button id. The idClicked
// handlers index them, while refresh() writes the ids as literals (detailsList, polkaDot and table
// are 0, the other case is 1), so reordering or adding a case means changing refresh() too.
constexpr std::array<FileBrowserDisplayStyle, 2> kVizBrowserStyles{FileBrowserDisplayStyle::detailsList,
                                                                   FileBrowserDisplayStyle::columnBrowser};
constexpr std::array<FreeSpaceStyle, 2> kVizFreeSpaceStyles{FreeSpaceStyle::polkaDot, FreeSpaceStyle::solid};
constexpr std::array<LeaderboardRowDesign, 2> kVizRowDesigns{LeaderboardRowDesign::table, LeaderboardRowDesign::bars};

}  // namespace

// model_ is created in the initialiser list because the group builders need it: makeColorsGroup()
// already hands *model_ to the colour editor.
VisualizationTabView::VisualizationTabView(std::shared_ptr<UserDefaults> defaults, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<VisualizationTabModel>(defaults)) {
  setObjectName(QStringLiteral("settings.visualization"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(makeSettingsHeading("Visuals", this));
  column->addWidget(makeSettingsCaption("Tweaks to how the treemap and related views render. Changes apply to open "
                                        "viewer windows as soon as the affected view refreshes its layout.",
                                        this));
  column->addWidget(makeColorsGroup());
  column->addWidget(makeRecognizedContentGroup());
  // This is the last use of defaults, so it can be moved. model_ was given it earlier; code added
  // after this line could find the pointer empty.
  treemapLabels_ = new TreemapLabelSettingsView(std::move(defaults), this);
  column->addWidget(treemapLabels_);
  column->addWidget(makeSideNavigationGroup());
  column->addWidget(makeFileListGroup());
  column->addWidget(makeExperimentalGroup());
  column->addWidget(makeTreemapLayoutGroup());
  column->addWidget(makeFreeSpaceGroup());
  column->addWidget(makeLargestFilesGroup());
  // Absorbs spare height, so the groups stay together at the top instead of spreading out.
  column->addStretch(1);

  modelChanged_ = model_->changed.subscribe([this] { refresh(); });
  // The builders leave the controls without model values, so one direct call loads them; waiting
  // for the first change would show an unset page.
  refresh();
}

VisualizationTabView::~VisualizationTabView() = default;

// The two rows that pair a label with a combo box go in as nested layouts, not widgets, which is
// why this builder reaches for the group's layout directly.
QWidget* VisualizationTabView::makeColorsGroup() {
  QGroupBox* group = makeVizGroup("Colors", this);
  auto* themeRow = new QHBoxLayout;
  themeRow->addWidget(new QLabel(QStringLiteral("Theme"), group));
  theme_ = new QComboBox(group);
  theme_->setIconSize(kSwatchRowSize);
  // Rows are added in allCases order but addressed by the enum's integer value, here and in
  // refresh(), so the cases must count up from 0 in that order. Their icons come later, from
  // refreshThemeSwatches().
  for (const ColorTheme theme : allCases<ColorTheme>()) {
    theme_->addItem(settingsText(displayName(theme)));
  }
  describeVizControl(theme_, "color-theme", "Visualization color theme",
                     "Changes the color palette used across supported visualizations.",
                     "Choose the color palette used by file-kind and semantic views.");
  themeRow->addWidget(theme_);
  themeRow->addStretch(1);
  static_cast<QVBoxLayout*>(group->layout())->addLayout(themeRow);
  // activated fires for a user's choice and not for setCurrentIndex(), so refresh() can move the
  // combo box without blocking its signals.
  QObject::connect(theme_, &QComboBox::activated, this,
                   [this](int index) { model_->setColorTheme(static_cast<ColorTheme>(index)); });

  // The divider and the editor are created whatever the theme is; refresh() shows them only while
  // the custom theme is selected.
  customColorsDivider_ = makeSettingsDivider(group);
  addToVizGroup(group, customColorsDivider_);
  customColors_ = new VisualizationCustomColorEditor(*model_, group);
  addToVizGroup(group, customColors_);

  auto* modeRow = new QHBoxLayout;
  modeRow->addWidget(new QLabel(QStringLiteral("Spatial views color by"), group));
  colorMode_ = new QComboBox(group);
  // A row here is a position in treemapModes, not the enum's value, because the picker offers just
  // the modes in that array. The handler below looks the mode up by that position.
  for (const SemanticColorMode mode : VisualizationTabModel::treemapModes) {
    colorMode_->addItem(settingsText(displayName(mode)));
  }
  describeVizControl(colorMode_, "semantic-color-mode", "Spatial visualization semantic color mode",
                     "Changes what color represents in Treemap and Sunburst.",
                     "Choose what Treemap and Sunburst colors mean.");
  modeRow->addWidget(colorMode_);
  modeRow->addStretch(1);
  static_cast<QVBoxLayout*>(group->layout())->addLayout(modeRow);
  QObject::connect(colorMode_, &QComboBox::activated, this, [this](int index) {
    model_->setSemanticColorMode(VisualizationTabModel::treemapModes[static_cast<std::size_t>(index)]);
  });

  legend_ = new QCheckBox(QStringLiteral("Show color legend over spatial views"), group);
  describeVizControl(legend_, "show-color-legend", "Show spatial visualization color legend",
                     "Shows or hides the on-canvas explanation for the selected color mode.",
                     "Show or hide the on-canvas color explanation in spatial views.");
  addToVizGroup(group, legend_);
  // toggled also fires when code calls setChecked(), so refresh() blocks this box while it loads
  // the stored value. The other check boxes in these groups follow the same pattern.
  QObject::connect(legend_, &QCheckBox::toggled, this, [this](bool on) { model_->setShowSemanticColorLegend(on); });
  addToVizGroup(group, makeSettingsCaption(
                           "The optional on-canvas legend explains the selected colors in the Treemap and Sunburst and "
                           "can also be toggled from the viewer toolbar. Growth Delta currently applies to the Treemap; "
                           "Watch colors will appear when per-item activity facts are available.",
                           group));
  return group;
}

QWidget* VisualizationTabView::makeRecognizedContentGroup() {
  QGroupBox* group = makeVizGroup("Recognized content", this);
  markAIModels_ = new QCheckBox(QStringLiteral("Mark recognized AI models"), group);
  describeVizControl(markAIModels_, "mark-ai-models", "",
                     "Adds or removes diagonal stripes without changing tile colors or scan results", "");
  addToVizGroup(group, markAIModels_);
  QObject::connect(markAIModels_, &QCheckBox::toggled, this, [this](bool on) { model_->setMarkRecognizedAIModels(on); });

  // The swatch and its caption share one widget so that they join the group as a single row. It is
  // an illustration only: refresh() does not touch it.
  auto* sample = new QWidget(group);
  auto* sampleRow = new QHBoxLayout(sample);
  sampleRow->setContentsMargins(0, 0, 0, 0);
  sampleRow->setSpacing(7);
  auto* swatch = new AIModelPatternSwatch(sample);
  // The swatch keeps its preferred size and the caption alone has a stretch factor, so extra width
  // goes to the text.
  swatch->setFixedSize(AIModelPatternSwatch::preferredWidth, AIModelPatternSwatch::preferredHeight);
  sampleRow->addWidget(swatch, 0, Qt::AlignVCenter);
  sampleRow->addWidget(makeSettingsCaption(
                           "Diagonal stripes identify high-confidence Ollama, LM Studio, and Hugging Face model storage.",
                           sample),
                       1);
  addToVizGroup(group, sample);
  addToVizGroup(group, makeSettingsCaption("Recognition uses names and paths only. It does not open model files, and "
                                           "the mark does not mean a model is unused or safe to delete.",
                                           group));
  return group;
}

QWidget* VisualizationTabView::makeSideNavigationGroup() {
  QGroupBox* group = makeVizGroup("Side-pane navigation", this);
  chainAnimation_ = new QCheckBox(QStringLiteral("Animate path-chain transitions"), group);
  describeVizControl(chainAnimation_, "chain-animation", "",
                     "When enabled, directory navigation animates through the shared breadcrumb path.",
                     "Animate breadcrumb navigation between directories.");
  addToVizGroup(group, chainAnimation_);
  QObject::connect(chainAnimation_, &QCheckBox::toggled, this, [this](bool on) { model_->setChainAnimationEnabled(on); });
  // The callback passes only a direction. The model works out the new delay, and refresh() sends
  // the resulting text and limits back through display(). The other stepper rows work the same
  // way.
  stepDelay_ = new SettingsStepperRow("Per-hop delay", [this](int direction) { model_->stepPathChainStepDelay(direction); },
                                      group);
  describeVizControl(stepDelay_, "step-delay", "Path-chain per-hop delay", "",
                     "Pause between each hop of the path-chain walk. 0 ms skips the walk entirely.");
  addToVizGroup(group, stepDelay_);
  addToVizGroup(group, makeSettingsCaption(
                           "When on, navigating between directories walks the chain up to the common ancestor then back "
                           "down with the per-hop delay set above. Turn off, or set the delay to 0 ms, for an instant "
                           "jump. Reduce Motion always jumps instantly.",
                           group));
  return group;
}

QWidget* VisualizationTabView::makeFileListGroup() {
  QGroupBox* group = makeVizGroup("File List", this);
  fileListFontSize_ = new SettingsStepperRow(
      "Font size", [this](int direction) { model_->stepFileListFontSize(direction); }, group);
  describeVizControl(fileListFontSize_, "file-list-font-size", "File list font size", "",
                     "Adjust the font size used by the bottom file list.");
  addToVizGroup(group, fileListFontSize_);
  addToVizGroup(group, makeSettingsCaption("Applies to the Name and Size rows in open viewer windows.", group));
  // makeVizChoices() adds the row to the group itself, so it is only described here. A local
  // pointer is enough, because refresh() does not need this row again.
  QWidget* styleRow = nullptr;
  fileBrowserStyle_ = makeVizChoices(group, "Default style", "file-browser-style", vizChoiceTitles(kVizBrowserStyles),
                                     &styleRow);
  describeVizControl(styleRow, "file-browser-style", "Default file browser style", "",
                     "Choose how the bottom file browser appears in viewer windows.");
  // idClicked comes from clicks and not from setChecked(), so refresh() can select a button
  // without calling the model. The id is the index set in makeVizChoices(): id 1 gives
  // columnBrowser.
  QObject::connect(fileBrowserStyle_, &QButtonGroup::idClicked, this, [this](int id) {
    model_->setFileBrowserDisplayStyle(kVizBrowserStyles[static_cast<std::size_t>(id)]);
  });
  parentEntry_ = new QCheckBox(QStringLiteral("Show \u201c..\u201d parent-directory entry"), group);
  describeVizControl(parentEntry_, "show-parent-entry", "", "Adds an entry that moves the file browser up one directory.",
                     "Show a CLI-style parent-directory entry without leaving the scan root.");
  addToVizGroup(group, parentEntry_);
  QObject::connect(parentEntry_, &QCheckBox::toggled, this,
                   [this](bool on) { model_->setFileBrowserShowParentDirectoryEntry(on); });
  // This row stays enabled with either default style: refresh() updates its text and limits but
  // not its enabled state.
  minimumColumns_ = new SettingsStepperRow(
      "Minimum visible Column Browser lanes",
      [this](int direction) { model_->stepFileBrowserMinimumVisibleColumns(direction); }, group);
  describeVizControl(minimumColumns_, "minimum-visible-lanes", "Minimum visible Column Browser lanes", "",
                     "Adjust how many lanes the bottom Column Browser reserves by default.");
  addToVizGroup(group, minimumColumns_);
  addToVizGroup(group, makeSettingsCaption(
                           "Details List is the default. Column Browser is a newer, file-manager-style option.", group));
  return group;
}

QWidget* VisualizationTabView::makeExperimentalGroup() {
  QGroupBox* group = makeVizGroup("Experimental Visualizations", this);
  showExperimental_ = new QCheckBox(QStringLiteral("Show experimental visualization options"), group);
  describeVizControl(showExperimental_, "show-experimental", "", "Reveals unfinished visualization options.",
                     "Reveal visualization options that are still being evaluated.");
  addToVizGroup(group, showExperimental_);
  // The expanded state is a model value like the others, so the section opens or closes in
  // refresh() and not in this handler.
  QObject::connect(showExperimental_, &QCheckBox::toggled, this,
                   [this](bool on) { model_->setExperimentalVisualizationsExpanded(on); });
  // One container holds the divider, the check box and the caption, so refresh() shows or hides
  // the three with a single setVisible(). Hiding them does not clear the heatmap setting here;
  // refresh() still loads it into the hidden box.
  heatmapOptions_ = new QWidget(group);
  auto* options = new QVBoxLayout(heatmapOptions_);
  options->setContentsMargins(0, 0, 0, 0);
  options->addWidget(makeSettingsDivider(heatmapOptions_));
  heatmap_ = new QCheckBox(QStringLiteral("Show Heatmap in the viewer"), heatmapOptions_);
  describeVizControl(heatmap_, "heatmap", "", "Adds or removes Heatmap from the viewer's visualization picker.",
                     "Show or hide Heatmap in the viewer's visualization picker.");
  options->addWidget(heatmap_);
  options->addWidget(makeSettingsCaption(
      "Heatmap groups folders by file kind. It is hidden by default because it is still experimental.",
      heatmapOptions_));
  addToVizGroup(group, heatmapOptions_);
  QObject::connect(heatmap_, &QCheckBox::toggled, this,
                   [this](bool on) { model_->setExperimentalHeatmapVisualizationEnabled(on); });
  return group;
}

QWidget* VisualizationTabView::makeTreemapLayoutGroup() {
  QGroupBox* group = makeVizGroup("Treemap Layout", this);
  QWidget* fillsRow = nullptr;
  // The ids index kSelectableFreeSpacePlacements. refresh() checks id 1 for right and id 0 for
  // anything else, so right has to be the second entry of that array.
  scanFills_ = makeVizChoices(group, "Scan fills", "scan-fills", vizChoiceTitles(kSelectableFreeSpacePlacements),
                              &fillsRow);
  describeVizControl(fillsRow, "scan-fills", "Treemap scan fill direction", "",
                     "Keeps scanned content anchored to one side while a scan progresses, so it never jumps across "
                     "the Treemap.");
  QObject::connect(scanFills_, &QButtonGroup::idClicked, this, [this](int id) {
    model_->setPlacement(kSelectableFreeSpacePlacements[static_cast<std::size_t>(id)]);
  });
  largerTowardBottom_ = new QCheckBox(QStringLiteral("Place larger items toward the bottom"), group);
  describeVizControl(largerTowardBottom_, "larger-toward-bottom", "Place larger Treemap items toward the bottom", "",
                     "Mirrors each Treemap level vertically while preserving every item's proportional area.");
  addToVizGroup(group, largerTowardBottom_);
  QObject::connect(largerTowardBottom_, &QCheckBox::toggled, this,
                   [this](bool on) { model_->setLargerItemsTowardBottom(on); });
  addToVizGroup(group, makeSettingsCaption("Right to left is the default, keeping free and not-yet-scanned capacity on "
                                           "the left. The selected direction remains stable throughout a scan.",
                                           group));
  return group;
}

QWidget* VisualizationTabView::makeFreeSpaceGroup() {
  QGroupBox* group = makeVizGroup("Free Space", this);
  freeSpace_ = new QCheckBox(QStringLiteral("Show free space block in the treemap"), group);
  describeVizControl(freeSpace_, "show-free-space", "", "Shows free volume capacity only at the treemap root.",
                     "Show the volume's free capacity as a treemap block at the root.");
  addToVizGroup(group, freeSpace_);
  QObject::connect(freeSpace_, &QCheckBox::toggled, this, [this](bool on) { model_->setShowFreeSpace(on); });
  addToVizGroup(group, makeSettingsCaption(
                           "When on, the treemap reserves a proportionally-sized block for the volume's empty space "
                           "\u2014 so you see used vs free at a glance. Only shown at the root zoom; drilling into a "
                           "subdirectory hides it.",
                           group));
  // The row is kept in a member because refresh() greys it while the free-space block is switched
  // off. The chosen style stays checked meanwhile.
  freeSpaceStyle_ = makeVizChoices(group, "Style", "free-space-style", vizChoiceTitles(kVizFreeSpaceStyles),
                                   &freeSpaceStyleRow_);
  describeVizControl(freeSpaceStyleRow_, "free-space-style", "Free-space block style",
                     "Changes the visual treatment of the free-space block.", "Choose how the free-space block is drawn.");
  QObject::connect(freeSpaceStyle_, &QButtonGroup::idClicked, this,
                   [this](int id) { model_->setFreeSpaceStyle(kVizFreeSpaceStyles[static_cast<std::size_t>(id)]); });
  return group;
}

QWidget* VisualizationTabView::makeLargestFilesGroup() {
  QGroupBox* group = makeVizGroup("Largest Files", this);
  // Counts have no enum, so vizChoiceTitles() cannot be used. The decimal text serves as both
  // caption and raw value: a count of 25 would give the caption "25" and an object name ending in
  // ".25".
  std::vector<std::pair<std::string, std::string>> counts;
  for (const std::int64_t count : SettingsStore::leaderboardCountOptions) {
    counts.emplace_back(std::to_string(count), std::to_string(count));
  }
  QWidget* countRow = nullptr;
  largestFilesCount_ = makeVizChoices(group, "Largest-files count", "largest-files-count", counts, &countRow);
  describeVizControl(countRow, "largest-files-count", "Largest-files count",
                     "Changes how many files appear in the Largest Files view.",
                     "Choose how many entries the Largest Files view shows.");
  // The id is looked up in the same options array that made the buttons, so the model receives the
  // count itself and not its position.
  QObject::connect(largestFilesCount_, &QButtonGroup::idClicked, this, [this](int id) {
    model_->setLargestFilesCount(SettingsStore::leaderboardCountOptions[static_cast<std::size_t>(id)]);
  });
  QWidget* styleRow = nullptr;
  largestFilesStyle_ = makeVizChoices(group, "Style", "largest-files-style", vizChoiceTitles(kVizRowDesigns), &styleRow);
  describeVizControl(styleRow, "largest-files-style", "Largest-files style",
                     "Changes how rows in the Largest Files view are presented.",
                     "Choose the visual style for Largest Files rows.");
  QObject::connect(largestFilesStyle_, &QButtonGroup::idClicked, this,
                   [this](int id) { model_->setLeaderboardRowDesign(kVizRowDesigns[static_cast<std::size_t>(id)]); });
  addToVizGroup(group, makeSettingsCaption(
                           "Controls how many files the Largest Files view lists under the current zoom root.", group));
  return group;
}

// Redraws the icon of each theme on every refresh, because swatchColors() may return other colours
// once the custom palette has been edited. The ratio is read each time instead of being cached, so
// the icons fit the screen the page is on at that moment.
void VisualizationTabView::refreshThemeSwatches() {
  const qreal ratio = devicePixelRatioF();
  for (const ColorTheme theme : allCases<ColorTheme>()) {
    theme_->setItemIcon(static_cast<int>(theme), QIcon(themeSwatchPixmap(model_->swatchColors(theme), ratio)));
  }
}

// A button group with no button for the value shown (none is ever) would keep its old check, so
// every group is set from the model.
void VisualizationTabView::refresh() {
  const VisualizationTabModel& model = *model_;
  // The blockers hold until the function returns. Without them, setChecked() on a box whose state
  // differs would emit toggled and call the model's setter, which could re-enter refresh() halfway
  // through, while later controls still show old values. A check box added to this page needs one
  // too. Combo boxes and button groups do not, since their handlers listen for user actions.
  const QSignalBlocker quietLegend(legend_);
  const QSignalBlocker quietAIModels(markAIModels_);
  const QSignalBlocker quietChain(chainAnimation_);
  const QSignalBlocker quietParent(parentEntry_);
  const QSignalBlocker quietExperimental(showExperimental_);
  const QSignalBlocker quietHeatmap(heatmap_);
  const QSignalBlocker quietLarger(largerTowardBottom_);
  const QSignalBlocker quietFreeSpace(freeSpace_);

  theme_->setCurrentIndex(static_cast<int>(model.colorTheme()));
  refreshThemeSwatches();
  const bool custom = model.colorTheme() == ColorTheme::custom;
  customColorsDivider_->setVisible(custom);
  customColors_->setVisible(custom);
  // Refreshed even while hidden, so the editor is already up to date when it becomes visible.
  customColors_->refresh();
  // The distance from begin() is the combo row, so a mode at index 2 selects row 2. If the search
  // ends at end(), index -1 clears the selection.
  const auto* mode = std::ranges::find(VisualizationTabModel::treemapModes, model.semanticColorMode());
  // A mode the picker does not offer (Recent Watch Activity) selects nothing and stays stored.
  colorMode_->setCurrentIndex(mode == VisualizationTabModel::treemapModes.end()
                                  ? -1
                                  : static_cast<int>(mode - VisualizationTabModel::treemapModes.begin()));
  legend_->setChecked(model.showSemanticColorLegend());
  markAIModels_->setChecked(model.markRecognizedAIModels());
  // The label settings sit in a child view that was given the defaults and not this model, so the
  // page passes the refresh on.
  treemapLabels_->refresh();

  chainAnimation_->setChecked(model.chainAnimationEnabled());
  // The two flags tell the row whether there is room to step down and up. At stepDelayLow the
  // first is false and at stepDelayHigh the second is false, so a step is offered only inside the
  // range. The font size and lane rows below use the same rule.
  const std::int64_t delay = model.pathChainStepDelayMilliseconds();
  stepDelay_->display(model.stepDelayText(), delay > VisualizationTabModel::stepDelayLow,
                      delay < VisualizationTabModel::stepDelayHigh);
  // The delay matters only while the walk is animated, so the row is greyed otherwise; its value
  // stays on display.
  stepDelay_->setEnabled(model.chainAnimationEnabled());

  const double size = model.fileListFontSize();
  fileListFontSize_->display(model.fileListFontSizeText(), size > VisualizationTabModel::fileListFontSizeLow,
                             size < VisualizationTabModel::fileListFontSizeHigh);
  // Any style other than detailsList checks id 1. The group is exclusive, so checking one button
  // clears the other and no setChecked(false) is needed.
  fileBrowserStyle_->button(model.fileBrowserDisplayStyle() == FileBrowserDisplayStyle::detailsList ? 0 : 1)
      ->setChecked(true);
  parentEntry_->setChecked(model.fileBrowserShowParentDirectoryEntry());
  const std::int64_t columns = model.fileBrowserMinimumVisibleColumns();
  minimumColumns_->display(std::to_string(columns), columns > VisualizationTabModel::minimumVisibleColumnsLow,
                           columns < VisualizationTabModel::minimumVisibleColumnsHigh);

  showExperimental_->setChecked(model.experimentalVisualizationsExpanded());
  heatmapOptions_->setVisible(model.experimentalVisualizationsExpanded());
  heatmap_->setChecked(model.experimentalHeatmapVisualizationEnabled());

  scanFills_->button(model.placement() == FreeSpacePlacement::right ? 1 : 0)->setChecked(true);
  largerTowardBottom_->setChecked(model.largerItemsTowardBottom());

  freeSpace_->setChecked(model.showFreeSpace());
  freeSpaceStyle_->button(model.freeSpaceStyle() == FreeSpaceStyle::polkaDot ? 0 : 1)->setChecked(true);
  freeSpaceStyleRow_->setEnabled(model.showFreeSpace());

  // The position in the options array is the button id: a count found at index 2 checks button 2.
  // The model has to return one of the listed options, because button() gives null for an id that
  // has no button.
  const auto* count = std::ranges::find(SettingsStore::leaderboardCountOptions, model.largestFilesCount());
  largestFilesCount_->button(static_cast<int>(count - SettingsStore::leaderboardCountOptions.begin()))->setChecked(true);
  largestFilesStyle_->button(model.leaderboardRowDesign() == LeaderboardRowDesign::table ? 0 : 1)->setChecked(true);
}

}  // namespace quorrel
