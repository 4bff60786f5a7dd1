/*
 * Shows the viewer refresh limit and the Watch redraw pacing as form controls over a
 * RefreshRateTabModel. An edit travels from a widget's signal to a setter on the model. In the
 * other direction, the model's changed notification calls refresh(), which copies the model's
 * values back into the widgets with their signals blocked. The constructor builds the widgets
 * first, then connects them, subscribes, and calls refresh() once to fill them in.
 */
#include "Quorrel/settings/ui/RefreshRateTabView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Quorrel/settings/ui/SettingsTabText.h"

namespace quorrel {

RefreshRateTabView::RefreshRateTabView(std::shared_ptr<UserDefaults> defaults, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<RefreshRateTabModel>(std::move(defaults))) {
  setObjectName(QStringLiteral("settings.refreshRate"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(makeSettingsHeading("Refresh Rate", this));
  column->addWidget(makeSettingsCaption(
      "Caps how often each open viewer applies new tree snapshots, no matter which visualization is showing. The "
      "screen can still update less often while Quorrel waits for scan snapshots or finishes layout and rendering. "
      "Scan progress remains live.",
      this));

  rates_ = new QButtonGroup(this);
  auto* radios = new QWidget(this);
  radios->setAccessibleName(QStringLiteral("Visualization update limit"));
  auto* radioColumn = new QVBoxLayout(radios);
  radioColumn->setContentsMargins(0, 0, 0, 0);
  for (const UIRefreshRate rate : allCases<UIRefreshRate>()) {
    auto* radio = new QRadioButton(settingsText(title(rate)), radios);
    radio->setObjectName(QStringLiteral("settings.refreshRate.") + settingsText(rawValue(rate)));
    // The button's id is the enum's numeric value: the idClicked handler casts it back to a
    // UIRefreshRate, and refresh() uses it to find the radio to check.
    rates_->addButton(radio, static_cast<int>(rate));
    radioColumn->addWidget(radio);
  }
  column->addWidget(radios);
  QObject::connect(rates_, &QButtonGroup::idClicked, this,
                   [this](int id) { model_->chooseRate(static_cast<UIRefreshRate>(id)); });

  auto* watch = new QGroupBox(QStringLiteral("Post-scan Watch updates"), this);
  auto* grid = new QGridLayout(watch);
  adaptive_ = new QCheckBox(QStringLiteral("Adapt update rate to redraw cost"), watch);
  grid->addWidget(adaptive_, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Minimum interval"), watch), 1, 0);
  minimumInterval_ = new QDoubleSpinBox(watch);
  minimumInterval_->setRange(RefreshRateTabModel::minimumIntervalLow, RefreshRateTabModel::minimumIntervalHigh);
  minimumInterval_->setSingleStep(RefreshRateTabModel::minimumIntervalStep);
  // setValue() rounds to this many decimals, so a model value of 1.26 is shown as 1.3.
  minimumInterval_->setDecimals(1);
  minimumInterval_->setSuffix(QStringLiteral(" s"));
  minimumInterval_->setAccessibleName(QStringLiteral("Minimum interval"));
  minimumInterval_->setKeyboardTracking(false);  // a typed number is written once, when complete
  grid->addWidget(minimumInterval_, 1, 1, Qt::AlignRight);
  samplesLabel_ = new QLabel(QStringLiteral("Redraw samples"), watch);
  grid->addWidget(samplesLabel_, 2, 0);
  samples_ = new QSpinBox(watch);
  // QSpinBox holds an int, so both limits have to fit in one. A value set outside the range is
  // pulled to the nearer limit.
  samples_->setRange(static_cast<int>(RefreshRateTabModel::sampleCountLow),
                     static_cast<int>(RefreshRateTabModel::sampleCountHigh));
  samples_->setGroupSeparatorShown(true);
  samples_->setAccessibleName(QStringLiteral("Redraw samples"));
  samples_->setKeyboardTracking(false);
  grid->addWidget(samples_, 2, 1, Qt::AlignRight);
  caption_ = makeSettingsCaption("", watch);
  grid->addWidget(caption_, 3, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  column->addWidget(watch);
  column->addStretch(1);

  QObject::connect(adaptive_, &QCheckBox::toggled, this, [this](bool on) { model_->setAdaptiveCadenceEnabled(on); });
  QObject::connect(minimumInterval_, &QDoubleSpinBox::valueChanged, this,
                   [this](double seconds) { model_->setMinimumInterval(seconds); });
  QObject::connect(samples_, &QSpinBox::valueChanged, this, [this](int count) { model_->setSampleCount(count); });

  // Subscribed only after every widget exists, because refresh() writes to all of them.
  modelChanged_ = model_->changed.subscribe([this] { refresh(); });
  refresh();
}

RefreshRateTabView::~RefreshRateTabView() = default;

void RefreshRateTabView::refresh() {
  // The blockers last until the function returns. Without them setChecked() and setValue() would
  // emit toggled and valueChanged, and the handlers would call the model's setters from inside its
  // own notification, passing on clamped or rounded values as if the user had typed them.
  const QSignalBlocker quietRates(rates_);
  const QSignalBlocker quietAdaptive(adaptive_);
  const QSignalBlocker quietInterval(minimumInterval_);
  const QSignalBlocker quietSamples(samples_);
  // rate() has to be one of the cases listed by the constructor, since button() returns null for
  // an unknown id. Checking one radio unchecks the others through the exclusive group.
  rates_->button(static_cast<int>(model_->rate()))->setChecked(true);
  adaptive_->setChecked(model_->adaptiveCadenceEnabled());
  minimumInterval_->setValue(model_->minimumInterval());
  samples_->setValue(static_cast<int>(model_->sampleCount()));
  // The number stays visible while disabled, and its label is greyed with it.
  samples_->setEnabled(model_->sampleCountEnabled());
  samplesLabel_->setEnabled(model_->sampleCountEnabled());
  caption_->setText(settingsText(model_->watchCaption()));
}

}  // namespace quorrel
