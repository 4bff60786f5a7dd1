/*
 * Shows scan sources as a column of icon buttons, or as a narrow strip with one chevron when
 * collapsed. The constructor reads the stored settings and subscribes to the host and to three
 * settings notices; all of these end in rebuild, which throws the old content away and makes new.
 * The buttons hold copies of their entries and pass clicks and menu choices back to the host, so
 * state lives in the host and the settings rather than in the widgets. Host changes are gathered
 * into one rebuild per turn, while settings changes rebuild at once.
 */
#include "Quorrel/app/ui/VolumeRailView.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Quorrel/app/VolumeIconStore.h"
#include "Quorrel/app/ui/VolumeIconPaletteView.h"
#include "Quorrel/app/ui/VolumeIconView.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/widgets/ui/AppStyle.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// The active entry's icon and name: the palette's highlight made to read on the rail (lightened on a
// dark one), for the 9-pixel name is not legible in a dark palette's deep highlight.
QColor railAccent(const QPalette& palette) {
  return AppStyle::readableOn(palette.color(QPalette::Highlight), palette.color(QPalette::Base));
}

// One source: its icon (with the orange badge while Watch is fatigued) over its short name.
class VolumeRailEntryButton final : public QAbstractButton {
 public:
  VolumeRailEntryButton(VolumeRailEntry entry, VolumeIconValue icon, QWidget* parent)
      : QAbstractButton(parent), entry_(std::move(entry)), icon_(std::move(icon)) {
    setObjectName(QStringLiteral("volume-rail.entry"));
    setToolTip(QString::fromStdString(entry_.helpText()));
    setAccessibleName(QString::fromStdString(displayedName(entry_.volume.name)));
    setAccessibleDescription(QString::fromStdString(entry_.accessibilityHintText()));
    // At least 52 by 44 with 2 of padding each side; taller when the text size grows the icon.
    setFixedSize(56, std::max(44, iconSide() + 2 + labelHeight + 8));
    setCursor(Qt::PointingHandCursor);
    setContextMenuPolicy(Qt::CustomContextMenu);
  }

  const VolumeRailEntry& entry() const { return entry_; }

  static constexpr int iconSize = 20;
  static constexpr int labelPixels = 9;
  static constexpr int labelHeight = 12;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QRectF face = QRectF(rect()).adjusted(2, 0, -2, 0);
    // A press on the active entry keeps the stronger fill; the weaker one is for pressing an
    // inactive entry.
    if (entry_.isActive || isDown()) {
      QColor fill = colors.color(QPalette::Highlight);
      fill.setAlphaF(entry_.isActive ? 0.18F : 0.10F);
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill);
      painter.drawRoundedRect(face, 8, 8);
    }
    const bool dark = ViewerWindowColors::isDark(colors);
    // Being active wins over Watch fatigue: an active, fatigued entry keeps the accent for icon
    // and name, and only its badge is orange. The label's pen below follows the same order.
    const QColor tint = entry_.isActive          ? railAccent(colors)
                        : entry_.isWatchFatigued() ? ViewerWindowColors::orange(dark)
                                                 : colors.color(QPalette::WindowText);
    // The icon over the name, the pair centred in the face.
    const int side = iconSide();
    // With a height of 44 and an icon side of 20 this is (44 - 34) / 2 = 5: the icon spans 5 to 25
    // and the name 27 to 39.
    const double top = (height() - (side + 2 + labelHeight)) / 2.0;
    const QRectF iconBox(face.center().x() - side / 2.0, top, side, side);
    VolumeIconView::paintIcon(painter, icon_, iconBox, tint, entry_.isActive ? QFont::DemiBold : QFont::Normal);
    if (entry_.isWatchFatigued()) {
      // In the icon's top-trailing corner, moved 5 right and 3 up.
      const QRectF badge(iconBox.right() - 9 + 5, iconBox.top() - 3, 9, 9);
      painter.setPen(Qt::NoPen);
      // A disc one pixel larger on every side goes behind the badge, so that its edge stands apart
      // from the icon it overlaps.
      painter.setBrush(colors.color(QPalette::Window));
      painter.drawEllipse(badge.adjusted(-1, -1, 1, 1));
      SymbolIcons::tinted("exclamationmark.circle.fill", ViewerWindowColors::orange(dark))
          .paint(&painter, badge.toAlignedRect());
    }
    // Size and weight are both set again here, because paintIcon may have left an emoji's font on
    // the painter. The pen needs setting too, since the face and the badge switch it off.
    QFont font = painter.font();
    font.setPixelSize(labelPixels);
    font.setWeight(entry_.isActive ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(entry_.isActive           ? railAccent(colors)
                   : entry_.isWatchFatigued() ? ViewerWindowColors::orange(dark)
                                              : ViewerWindowColors::secondaryForeground(colors));
    drawLabel(painter, QRectF(face.left(), iconBox.bottom() + 2, face.width(), labelHeight));
  }

 private:
  // Follows the text size: 20 at the standard body size, where the constructor's sum of 42 is
  // raised to 44; 26 with a 17-pixel body, which makes the button 48 high.
  int iconSide() const { return VolumeIconView::scaledToText(iconSize, font()); }

  // One line: a name too wide shrinks down to 0.8 of its size before its end is cut.
  void drawLabel(QPainter& painter, const QRectF& box) const {
    const QString label = QString::fromStdString(entry_.label());
    const QFontMetricsF metrics(painter.font());
    // In a box 52 wide, a name of 60 gets 0.87 and fits whole; one of 80 would need 0.65, is held
    // at 0.8 and is cut at 52 / 0.8 = 65. The lower bound of 1 on the advance avoids dividing by
    // zero for an empty name.
    const double scale = std::clamp(box.width() / std::max(1.0, metrics.horizontalAdvance(label)), 0.8, 1.0);
    const double width = box.width() / scale;
    painter.save();
    painter.translate(box.center());
    painter.scale(scale, scale);
    // The painter is now scaled about the box's centre, so the rectangle is given around the
    // origin in unscaled units; scaling brings it back to the size of `box`.
    const QRectF scaled(-width / 2, -box.height() / (2 * scale), width, box.height() / scale);
    painter.drawText(scaled, Qt::AlignHCenter | Qt::AlignVCenter, metrics.elidedText(label, Qt::ElideRight, width));
    painter.restore();
  }

  VolumeRailEntry entry_;
  VolumeIconValue icon_;
};

// The button has no text, so the help text is also its accessible name. The icon is tinted once,
// from the palette the parent has at this moment.
QToolButton* railChevronButton(const char* symbol, const QString& help, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setIcon(SymbolIcons::tinted(symbol, ViewerWindowColors::secondaryForeground(parent->palette())));
  button->setToolTip(help);
  button->setAccessibleName(help);
  return button;
}

}  // namespace

// The settings are read through services_, not the parameter, which has been moved from by then;
// this relies on services_ being declared before the two flags. The settings pointer must not be
// null, whereas a null host just gives a rail without entries.
VolumeRailView::VolumeRailView(Services services, std::string currentRootPath, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      currentRootPath_(std::move(currentRootPath)),
      expanded_(SettingsStore::volumeRailExpanded(*services_.settings)),
      autoScanUnscannedSelection_(SettingsStore::volumeRailAutoScanUnscannedSelection(*services_.settings)) {
  setObjectName(QStringLiteral("volume-rail"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  layout_ = new QVBoxLayout(this);
  // The one-pixel right margin keeps the content off the separator that paintEvent draws in the
  // last column; a child there would cover it.
  layout_->setContentsMargins(0, 0, 1, 0);
  layout_->setSpacing(0);
  // The callbacks hold this guarded pointer instead of `this`, so one that arrives after the rail
  // is destroyed does nothing.
  QPointer<VolumeRailView> self(this);
  if (services_.host) {
    hostChanges_ = services_.host->observeChanges([self] {
      if (VolumeRailView* alive = self.data()) {
        alive->scheduleRebuild();
      }
    });
  }
  // Icons, the collapsed state and the click setting are read again on each change of them.
  const auto observe = [&](std::string_view name) {
    return services_.notifications.addObserver(std::string(name), services_.mainQueue, [self](const Notification&) {
      if (VolumeRailView* alive = self.data()) {
        alive->reloadSettings();
      }
    });
  };
  iconsChanged_ = observe(settings_notifications::volumeIconsChanged);
  visibilityChanged_ = observe(settings_notifications::volumeRailVisibilityChanged);
  autoScanChanged_ = observe(settings_notifications::volumeRailAutoScanChanged);
  rebuild();
}

// Icons are not kept here: makeExpandedContent looks them up anew, so the rebuild alone brings in
// a changed icon.
void VolumeRailView::reloadSettings() {
  const UserDefaults& settings = *services_.settings;
  expanded_ = SettingsStore::volumeRailExpanded(settings);
  autoScanUnscannedSelection_ = SettingsStore::volumeRailAutoScanUnscannedSelection(settings);
  rebuild();
}

void VolumeRailView::setExpanded(bool expanded) {
  expanded_ = expanded;
  // Store first, then post: rails that receive the notice read the state back from the settings
  // and would otherwise find the old one.
  SettingsStore::setVolumeRailExpanded(expanded, *services_.settings);
  services_.notifications.post(std::string(settings_notifications::volumeRailVisibilityChanged));
  rebuild();
}

void VolumeRailView::scheduleRebuild() {
  // Three host changes in one turn start one timer and cause one rebuild. A direct rebuild in
  // between clears the flag, and the timer then finds nothing to do. The timer is tied to this
  // rail and does not fire once the rail is gone.
  if (std::exchange(rebuildPending_, true)) {
    return;
  }
  QTimer::singleShot(0, this, [this] {
    if (rebuildPending_) {
      rebuild();
    }
  });
}

void VolumeRailView::rebuild() {
  rebuildPending_ = false;
  setFixedWidth(expanded_ ? expandedWidth : collapsedWidth);
  if (content_ != nullptr) {
    // Not deleted now: the rebuild may come from one of its own buttons.
    content_->hide();
    // Losing its parent also takes the old content out of the layout at once, so the new content
    // does not share the space with it until the deletion.
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  content_ = expanded_ ? makeExpandedContent() : makeCollapsedContent();
  layout_->addWidget(content_);
}

QWidget* VolumeRailView::makeExpandedContent() {
  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 6);
  column->setSpacing(0);
  auto* scroll = new QScrollArea(content);
  scroll->setObjectName(QStringLiteral("volume-rail.entries"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the list take the viewport's full width, which the centring of the buttons depends on.
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* list = new QWidget(scroll);
  auto* entries = new QVBoxLayout(list);
  entries->setContentsMargins(0, 8, 0, 8);
  entries->setSpacing(6);
  const std::vector<VolumeRailEntry> sources =
      services_.host ? services_.host->entries(currentRootPath_, autoScanUnscannedSelection_) : std::vector<VolumeRailEntry>{};
  for (const VolumeRailEntry& entry : sources) {
    auto* button = new VolumeRailEntryButton(entry, VolumeIconStore::icon(entry.volume, *services_.settings), list);
    entries->addWidget(button, 0, Qt::AlignHCenter);
    // Held weakly, so a button does not prolong the host's life; once the host is gone, a click
    // does nothing.
    const std::weak_ptr<VolumeRailHost> host = services_.host;
    // The entry is captured by copy because `sources` ends with this function, while the button
    // lives on.
    connect(button, &QAbstractButton::clicked, button, [host, entry] {
      if (const auto alive = host.lock()) {
        alive->perform(entry.selectAction(), entry.volume);
      }
    });
    // This signal comes only because the button's constructor chose the custom context menu
    // policy. The position is in the button's coordinates, hence the mapping before the menu
    // opens.
    connect(button, &QWidget::customContextMenuRequested, button, [this, button, host, entry](const QPoint& at) {
      QMenu menu(button);
      menu.addAction(QStringLiteral("Choose Icon\u2026"), button, [this, button, entry] {
        showVolumeIconPalettePopover(entry.volume, {services_.settings, services_.notifications, services_.mainQueue},
                                     *button);
      });
      menu.addAction(QString::fromStdString(entry.openMenuTitle()), button, [host, entry] {
        if (const auto alive = host.lock()) {
          alive->perform(entry.openFromMenuAction(), entry.volume);
        }
      });
      menu.exec(button->mapToGlobal(at));
    });
  }
  // Takes up the spare height, so that a few entries stay at the top instead of spreading out.
  entries->addStretch();
  scroll->setWidget(list);
  column->addWidget(scroll, 1);
  auto* collapse = railChevronButton("chevron.left", QStringLiteral("Hide scan source shortcuts"), content);
  collapse->setObjectName(QStringLiteral("volume-rail.collapse"));
  collapse->setFixedSize(28, 24);
  connect(collapse, &QToolButton::clicked, this, [this] { setExpanded(false); });
  column->addWidget(collapse, 0, Qt::AlignHCenter);
  return content;
}

QWidget* VolumeRailView::makeCollapsedContent() {
  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 8);
  // The stretch comes first and pushes the chevron to the bottom, where the expanded rail has its
  // own.
  column->addStretch();
  auto* expand = railChevronButton("chevron.right", QStringLiteral("Show scan source shortcuts"), content);
  expand->setObjectName(QStringLiteral("volume-rail.expand"));
  // 15 wide: the collapsed 16 less the separator's pixel.
  expand->setFixedSize(collapsedWidth - 1, 28);
  connect(expand, &QToolButton::clicked, this, [this] { setExpanded(true); });
  column->addWidget(expand, 0, Qt::AlignHCenter);
  return content;
}

void VolumeRailView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.fillRect(QRect(width() - 1, 0, 1, height()), ViewerWindowColors::faintForeground(palette()));
}

}  // namespace quorrel
