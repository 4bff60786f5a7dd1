/*
 * Shows a check box for automatic scanning and one row per volume, each with an icon chooser and a
 * reset button. refresh() runs at construction and when the model changes; it rebuilds the rows if
 * the volumes or their names differ, and otherwise only updates the icons. rebuildRows() and
 * makeRow() fill shownVolumes_ and icons_ together, so the same index in both means the same row.
 */
#include "Quorrel/settings/ui/VolumesTabView.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Quorrel/app/VolumeIconStore.h"
#include "Quorrel/app/ui/VolumeIconPaletteView.h"
#include "Quorrel/app/ui/VolumeIconView.h"
#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/ElidedLabel.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

constexpr int kVolumeIconTile = 32;

// The list as rows show it: a renamed volume is another row.
bool sameVolumeRows(const std::vector<VolumeInfo>& left, const std::vector<VolumeInfo>& right) {
  // Order counts too: the same volumes in another sequence compare as different.
  return std::ranges::equal(left, right, [](const VolumeInfo& one, const VolumeInfo& other) {
    return one.rootURL == other.rootURL && one.name == other.name;
  });
}

}  // namespace

VolumesTabView::VolumesTabView(const SettingsTabServices& services, QWidget* parent)
    : QWidget(parent), services_(services), model_(std::make_unique<VolumesTabModel>(services.defaults, services.volumes)) {
  setObjectName(QStringLiteral("settings.volumes"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(makeSettingsHeading("Volumes", this));
  column->addWidget(makeSettingsCaption("Choose rail behavior and the icon Quorrel shows for each mounted volume.", this));
  autoScan_ = new QCheckBox(QStringLiteral("Automatically scan unscanned volumes selected in the rail"), this);
  autoScan_->setObjectName(QStringLiteral("settings.volumes.autoScan"));
  column->addWidget(autoScan_);
  QObject::connect(autoScan_, &QCheckBox::toggled, this, [this](bool on) { model_->setAutoScanUnscannedSelection(on); });
  // Created empty because refresh() takes the text from the model.
  autoScanCaption_ = makeSettingsCaption("", this);
  column->addWidget(autoScanCaption_);
  column->addWidget(makeSettingsDivider(this));
  rows_ = new QVBoxLayout;
  rows_->setSpacing(6);
  column->addLayout(rows_);
  column->addStretch(1);

  modelChanged_ = model_->changed.subscribe([this] { refresh(); });
  refresh();
}

VolumesTabView::~VolumesTabView() = default;

void VolumesTabView::refresh() {
  const QSignalBlocker quiet(autoScan_);
  autoScan_->setChecked(model_->autoScanUnscannedSelection());
  autoScanCaption_->setText(settingsText(model_->autoScanCaption()));
  // The empty test matters on the first call without volumes: both lists are empty and compare
  // equal, so the "No volumes detected." line would otherwise not be made.
  if (!sameVolumeRows(model_->volumes(), shownVolumes_) || icons_.empty()) {
    rebuildRows();
    return;
  }
  // Icons are redrawn in place: an open chooser stays anchored to its row.
  for (std::size_t index = 0; index < icons_.size(); ++index) {
    icons_[index]->setValue(VolumeIconStore::icon(shownVolumes_[index], *services_.defaults));
  }
}

void VolumesTabView::rebuildRows() {
  // takeAt() hands over the item and returns null once the layout is empty. Deleting the item
  // leaves its widget alive, so the widget is deleted separately, and later, because a click
  // inside a row may have led here. hide() removes it from view until then.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  // These pointers belong to the rows just discarded.
  icons_.clear();
  shownVolumes_ = model_->volumes();
  if (shownVolumes_.empty()) {
    auto* none = makeSettingsCaption("No volumes detected.", this);
    none->setObjectName(QStringLiteral("settings.volumes.none"));
    rows_->addWidget(none);
    return;
  }
  for (const VolumeInfo& volume : shownVolumes_) {
    rows_->addWidget(makeRow(volume));
  }
}

QWidget* VolumesTabView::makeRow(const VolumeInfo& volume) {
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("settings.volumes.row"));
  // A plain child widget does not paint its background by default, so the Base role needs this to
  // show.
  row->setAutoFillBackground(true);
  row->setBackgroundRole(QPalette::Base);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 6, 8, 6);
  const QString name = QString::fromStdString(displayedName(volume.name));

  auto* choose = new QToolButton(row);
  choose->setAutoRaise(true);
  // The button is 32 + 8 = 40 wide; the icon below is 32 - 8 = 24 at offset 8, which leaves 8 on
  // each side.
  choose->setFixedSize(kVolumeIconTile + 8, kVolumeIconTile + 8);
  choose->setToolTip(QStringLiteral("Choose icon"));
  choose->setAccessibleName(QStringLiteral("Choose icon for ") + name);
  auto* icon = new VolumeIconView(VolumeIconStore::icon(volume, *services_.defaults), kVolumeIconTile - 8, choose);
  icon->setTint(palette().color(QPalette::Highlight));
  // Lets clicks on the icon reach the button beneath it.
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  icon->move(8, 8);
  icons_.push_back(icon);
  // volume is captured by value, since the parameter refers into shownVolumes_, which a rebuild
  // replaces. With row as the context object, the connection ends when the row is deleted.
  QObject::connect(choose, &QToolButton::clicked, row, [this, volume, choose] {
    showVolumeIconPalettePopover(volume, {services_.defaults, NotificationCenter::defaultCenter(), *services_.mainQueue},
                                 *choose);
  });
  // The click handler dereferences mainQueue, so the button is disabled when there is none.
  choose->setEnabled(services_.mainQueue != nullptr);
  layout->addWidget(choose);

  auto* text = new QVBoxLayout;
  text->setSpacing(1);
  auto* title = new QLabel(name, row);
  QFont medium = title->font();
  medium.setWeight(QFont::Medium);
  title->setFont(medium);
  text->addWidget(title);
  auto* path = new ElidedLabel(Qt::ElideMiddle, row);
  path->setWholeText(QString::fromStdString(displayedName(volume.rootURL)));
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // A 10-point system font becomes 8.5; the floating-point setter keeps the fraction.
  fixed.setPointSizeF(fixed.pointSizeF() * 0.85);
  path->setFont(fixed);
  QPalette secondary = path->palette();
  secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
  path->setPalette(secondary);
  text->addWidget(path);
  layout->addLayout(text, 1);

  auto* reset = new QPushButton(SymbolIcons::icon("arrow.counterclockwise"), QStringLiteral("Reset"), row);
  reset->setToolTip(QStringLiteral("Reset this volume to the default icon."));
  reset->setAccessibleName(QStringLiteral("Reset icon for ") + name);
  reset->setAccessibleDescription(QStringLiteral("Restores the default symbol Quorrel shows for this volume."));
  QObject::connect(reset, &QPushButton::clicked, row, [this, volume] { model_->resetIcon(volume); });
  layout->addWidget(reset);
  return row;
}

}  // namespace quorrel
