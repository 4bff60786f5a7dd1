/*
 * Builds the general tab as a view over GeneralTabModel. Radios, swatches and the checkbox pass
 * the user's choice to the model, whose change callback runs refresh to set the controls and
 * captions from the model's state. Radio ids and swatch slots are the enum values themselves, so
 * both convert by a plain cast.
 */
#include "Quorrel/settings/ui/GeneralTabView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "Quorrel/appicon/render/DockIconRenderer.h"
#include "Quorrel/settings/ui/DockIconSwatch.h"
#include "Quorrel/settings/ui/SettingsTabText.h"

namespace quorrel {
namespace {

// The previews are drawn at 96 pixels and scaled into the 44-point squares.
constexpr int kSwatchPreviewPixels = 96;

QWidget* makeDockIconPicker(DockIconRenderer* renderer, std::array<DockIconSwatch*, 8>& swatches, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setAccessibleName(QStringLiteral("Taskbar icon background"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (const DockIconBackground background : allCases<DockIconBackground>()) {
    std::optional<QImage> preview;
    // The renderer may be null. The swatch then gets no preview and draws its neutral square, but
    // it can still be chosen.
    if (renderer != nullptr) {
      preview = renderer->previewImage(background, kSwatchPreviewPixels, QString::fromLatin1(kBundledAppIconFolder));
    }
    auto* swatch = new DockIconSwatch(background, std::move(preview), row);
    // The enum value is the slot, so the values must run from 0 to 7 and fill the array: the
    // constructor and refresh go through all eight pointers without a null check.
    swatches[static_cast<std::size_t>(background)] = swatch;
    layout->addWidget(swatch);
  }
  layout->addStretch(1);
  return row;
}

}  // namespace

GeneralTabView::GeneralTabView(const SettingsTabServices& services, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<GeneralTabModel>(services.defaults, services.viewerWindowMode)) {
  setObjectName(QStringLiteral("settings.general"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(makeSettingsHeading("General", this));
  column->addWidget(makeSettingsCaption(
      "Choose how Quorrel appears while it's running. This takes effect immediately \u2014 no relaunch needed.", this));

  presentation_ = new QButtonGroup(this);
  auto* radios = new QWidget(this);
  radios->setAccessibleName(QStringLiteral("Presentation"));
  auto* radioColumn = new QVBoxLayout(radios);
  radioColumn->setContentsMargins(0, 0, 0, 0);
  // Read once while the view is built, so a tray that appears or goes away later does not change
  // the radios or the note below them.
  const bool hasTray = QSystemTrayIcon::isSystemTrayAvailable();
  for (const PresentationMode mode : allCases<PresentationMode>()) {
    auto* radio = new QRadioButton(settingsText(presentationModeTitle(mode)), radios);
    radio->setObjectName(QStringLiteral("settings.general.presentation.") + settingsText(rawValue(mode)));
    // Where the desktop shows no tray, the app would have no window and no icon at all.
    radio->setEnabled(hasTray || mode != PresentationMode::menuBarOnly);
    // The id is the mode's enum value, which lets the click handler cast it back and refresh find
    // the button for the current mode.
    presentation_->addButton(radio, static_cast<int>(mode));
    radioColumn->addWidget(radio);
  }
  column->addWidget(radios);
  presentationDescription_ = makeSettingsCaption("", this);
  column->addWidget(presentationDescription_);
  if (!hasTray) {
    column->addWidget(makeSettingsCaption("Tray Only is unavailable: this desktop shows no tray.", this));
  }
  QObject::connect(presentation_, &QButtonGroup::idClicked, this,
                   [this](int id) { model_->choosePresentationMode(static_cast<PresentationMode>(id)); });

  column->addWidget(makeSettingsDivider(this));
  column->addWidget(new QLabel(QStringLiteral("Taskbar icon background"), this));
  column->addWidget(makeDockIconPicker(services.dockIcons, swatches_, this));
  for (DockIconSwatch* swatch : swatches_) {
    // The click only tells the model. The ring moves when refresh runs and compares each swatch
    // with the model's background.
    QObject::connect(swatch, &QAbstractButton::clicked, this,
                     [this, swatch] { model_->chooseDockIconBackground(swatch->background()); });
  }
  backgroundCaption_ = makeSettingsCaption("", this);
  column->addWidget(backgroundCaption_);

  column->addWidget(makeSettingsDivider(this));
  separateWindows_ = new QCheckBox(QStringLiteral("Open each volume in its own window"), this);
  separateWindows_->setObjectName(QStringLiteral("settings.general.separateWindowPerVolume"));
  column->addWidget(separateWindows_);
  QObject::connect(separateWindows_, &QCheckBox::toggled, this,
                   [this](bool on) { model_->setSeparateViewerWindowPerVolume(on); });
  windowModeCaption_ = makeSettingsCaption("", this);
  column->addWidget(windowModeCaption_);
  column->addStretch(1);

  // Comes after the widgets exist, since refresh uses them without null checks.
  modelChanged_ = model_->changed.subscribe([this] { refresh(); });
  refresh();
}

GeneralTabView::~GeneralTabView() = default;

void GeneralTabView::refresh() {
  // The checkbox reports setChecked through toggled just like a click, so without blocking,
  // refresh would write the model's value back to it. The group is silenced as well, though
  // idClicked answers to clicks alone.
  const QSignalBlocker quietRadios(presentation_);
  const QSignalBlocker quietToggle(separateWindows_);
  // The group is exclusive by default, so checking this radio unchecks the previous one.
  presentation_->button(static_cast<int>(model_->presentationMode()))->setChecked(true);
  presentationDescription_->setText(settingsText(presentationModeExplanation(model_->presentationMode())));
  for (DockIconSwatch* swatch : swatches_) {
    // Visits every swatch so that the old ring is cleared as the new one is set. Swatches whose
    // state stays the same ignore the call, so a new choice repaints just two.
    swatch->setSelected(swatch->background() == model_->dockIconBackground());
  }
  backgroundCaption_->setText(QString::fromStdString(model_->dockIconBackgroundCaption()));
  separateWindows_->setChecked(model_->separateViewerWindowPerVolume());
  windowModeCaption_->setText(settingsText(model_->viewerWindowModeCaption()));
}

}  // namespace quorrel
