/*
 * Ties one storage view model to a window with a header and a stack of three pages: accounting,
 * loading and unavailable. Changes to the observed model fields lead to refresh(), which reads the
 * model again and updates the header and the visible page. User actions travel the other way, from
 * the page's callbacks and the header buttons into the model. The constructor must build header
 * and stack before its closing refresh(), which dereferences their widgets. The window's refresh()
 * only redraws, whereas viewModel_->refresh() is a request to the model.
 */
#include "Quorrel/storage/ui/StorageDashboardWindow.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QScreen>
#include <QVBoxLayout>

#include "Quorrel/storage/StorageDashboardContent.h"
#include "Quorrel/storage/ui/StorageAccountingGuideDialog.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// A string_view need not end in a null byte, so the length is passed along.
QString storageDashboardText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// environment is moved into the accounting page further down, so openHelp is copied out first for
// the guide.
StorageDashboardWindow::StorageDashboardWindow(std::shared_ptr<StorageDashboardViewModel> viewModel,
                                               std::shared_ptr<UserDefaults> defaults,
                                               StorageDashboardEnvironment environment)
    : viewModel_(std::move(viewModel)), openHelp_(environment.openHelp) {
  setObjectName(QStringLiteral("storageDashboardWindow"));
  setWindowTitle(QStringLiteral("Storage \u2014 ") + QString::fromStdString(displayedName(viewModel_->rootPath())));
  setAccessibleName(QStringLiteral("Storage accounting dashboard"));
  // The callbacks hold the model weakly: they don't extend its life, and they do nothing once it
  // is gone.
  const std::weak_ptr<StorageDashboardViewModel> model = viewModel_;
  // A rescan supplied by the caller wins. The default has to be in place before environment is
  // moved below.
  if (!environment.evidence.rescan) {
    environment.evidence.rescan = [model] {
      if (const auto alive = model.lock()) {
        alive->rescan();
      }
    };
  }
  summary_ = new StorageAccountingSummaryView(
      std::move(defaults), std::move(environment),
      {.selectBand =
           [model](std::optional<std::string> selection) {
             if (const auto alive = model.lock()) {
               // The window observes this field, so a band picked in the bar comes back to the
               // page through refresh() and setInputs().
               alive->selectedBandID = std::move(selection);
             }
           },
       .purgeLocalRestorePoints =
           [model](LocalSnapshotInventory inventory) {
             if (const auto alive = model.lock()) {
               alive->purgeLocalRestorePoints(std::move(inventory));
             }
           },
       .deleteLocalRestorePoint =
           [model](const Uuid& id, LocalSnapshotInventory inventory) {
             if (const auto alive = model.lock()) {
               alive->deleteLocalRestorePoint(id, std::move(inventory));
             }
           }},
      this);
  content_ = new QStackedWidget(this);
  // refresh() casts a StorageDashboardContent value to an index into this stack, so the order of
  // these three calls must match its values: accounting page 0, loading 1, unavailable 2.
  content_->addWidget(summary_);
  content_->addWidget(makeLoadingPage());
  content_->addWidget(makeUnavailablePage());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(22, 22, 22, 22);
  outer->setSpacing(18);
  outer->addWidget(makeHeader());
  outer->addWidget(content_, 1);

  setMinimumSize(620, 480);
  resize(1080, 700);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres the window in the part of the screen left free by panels. With a free area of 1920 ×
    // 1080 at the origin, the 1080 × 700 window lands at (420, 190).
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  // Accepts a field of any type and ignores its value, since refresh() reads the model itself. One
  // handler can therefore serve all the subscriptions.
  const auto refreshOnChange = [this](const auto&) { refresh(); };
  observations_.push_back(viewModel_->result.subscribe(refreshOnChange));
  observations_.push_back(viewModel_->scanCoverage.subscribe(refreshOnChange));
  observations_.push_back(viewModel_->selectedBandID.subscribe(refreshOnChange));
  observations_.push_back(viewModel_->isLoading.subscribe(refreshOnChange));
  observations_.push_back(viewModel_->sampledAt.subscribe(refreshOnChange));
  observations_.push_back(viewModel_->localSnapshotInventory.subscribe(refreshOnChange));
  observations_.push_back(viewModel_->localSnapshotPurgeState.subscribe(refreshOnChange));
  observations_.push_back(viewModel_->deletingSnapshotID.subscribe(refreshOnChange));
  // Draws the state the model already has, without waiting for a change.
  refresh();
}

// Sets guideButton_, refreshButton_ and sampled_, which stay null until this has run.
QWidget* StorageDashboardWindow::makeHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(14);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(3);
  auto* title = new QLabel(storageDashboardText(StorageDashboardTexts::title), header);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  titles->addWidget(title);
  auto* subtitle = new QLabel(storageDashboardText(StorageDashboardTexts::subtitle), header);
  subtitle->setForegroundRole(QPalette::PlaceholderText);
  titles->addWidget(subtitle);
  row->addLayout(titles);
  row->addStretch(1);
  auto* trailing = new QVBoxLayout;
  trailing->setSpacing(5);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  guideButton_ = new QPushButton(SymbolIcons::icon("questionmark.circle"), QStringLiteral("Guide"), header);
  guideButton_->setObjectName(QStringLiteral("storage.guide-button"));
  guideButton_->setToolTip(storageDashboardText(StorageDashboardTexts::guideHelp));
  guideButton_->setWhatsThis(QStringLiteral("Opens the Storage Accounting guide"));
  connect(guideButton_, &QPushButton::clicked, this, [this] { showGuide(); });
  buttons->addWidget(guideButton_);
  refreshButton_ = new QPushButton(SymbolIcons::icon("arrow.clockwise"), QStringLiteral("Refresh"), header);
  refreshButton_->setObjectName(QStringLiteral("storage.refresh"));
  refreshButton_->setToolTip(storageDashboardText(StorageDashboardTexts::refreshHelp));
  connect(refreshButton_, &QPushButton::clicked, this, [this] { viewModel_->refresh(); });
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
  connect(shortcut, &QShortcut::activated, this, [this] {
    // The shortcut belongs to the window and not to the button, so disabling the button during a
    // read doesn't stop it. This check does.
    if (!*viewModel_->isLoading) {
      viewModel_->refresh();
    }
  });
  buttons->addWidget(refreshButton_);
  trailing->addLayout(buttons);
  trailing->setAlignment(buttons, Qt::AlignRight);
  sampled_ = new QLabel(header);
  sampled_->setObjectName(QStringLiteral("storage.sampled"));
  sampled_->setForegroundRole(QPalette::PlaceholderText);
  trailing->addWidget(sampled_, 0, Qt::AlignRight);
  row->addLayout(trailing);
  return header;
}

// This page and the unavailable one are fixed once built; refresh() just picks which page of the
// stack is visible.
QWidget* StorageDashboardWindow::makeLoadingPage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setSpacing(10);
  column->addStretch(1);
  auto* spinner = new QProgressBar(page);
  // With minimum and maximum both 0, the bar becomes a busy indicator without a percentage.
  spinner->setRange(0, 0);
  spinner->setMaximumWidth(160);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  auto* text = new QLabel(storageDashboardText(StorageDashboardTexts::loading), page);
  text->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

QWidget* StorageDashboardWindow::makeUnavailablePage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setSpacing(8);
  column->addStretch(1);
  auto* symbol = new QLabel(page);
  symbol->setPixmap(SymbolIcons::icon("externaldrive.badge.questionmark").pixmap(40, 40));
  column->addWidget(symbol, 0, Qt::AlignHCenter);
  auto* title = new QLabel(storageDashboardText(StorageDashboardTexts::unavailableTitle), page);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* description = new QLabel(storageDashboardText(StorageDashboardTexts::unavailableDescription), page);
  description->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(description, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

StorageDashboardWindow::~StorageDashboardWindow() = default;

void StorageDashboardWindow::showGuide() {
  // guide_ turns null when a closed guide is deleted, so there is at most one. An open guide is
  // only raised, with the result it was given when made; a new one gets the model's current
  // result, which may be empty.
  if (guide_) {
    guide_->raise();
    return;
  }
  guide_ = new StorageAccountingGuideDialog(*viewModel_->result, openHelp_, this);
  guide_->setAttribute(Qt::WA_DeleteOnClose);
  guide_->show();
}

void StorageDashboardWindow::present(std::optional<std::string> selectedBandID) {
  // Set before the window comes to the front, so that it doesn't appear with an earlier selection.
  // None is assigned too, which is how a selection is cleared.
  viewModel_->selectedBandID = std::move(selectedBandID);
  viewModel_->refresh();
  bringWindowToFront(*this);
}

// Runs after a change to any observed field, so it sets the widgets from the model's present state
// and doesn't need to know which field changed.
void StorageDashboardWindow::refresh() {
  content_->setCurrentIndex(
      static_cast<int>(storageDashboardContent(viewModel_->result->has_value(), *viewModel_->isLoading)));
  refreshButton_->setEnabled(!*viewModel_->isLoading);
  std::optional<std::string> sampledTime;
  QString sampledAccessibleName;
  // The sample time becomes milliseconds since the epoch, which Qt turns into local time; 90.5
  // seconds, for instance, become 90500. Without a sample, sampledTime stays none and the empty
  // accessible name replaces an earlier one.
  if (const auto& at = *viewModel_->sampledAt) {
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(at->time_since_epoch()).count();
    const QTime time = QDateTime::fromMSecsSinceEpoch(milliseconds).time();
    sampledTime = QLocale().toString(time, QLocale::ShortFormat).toStdString();
    // The screen reader gets the locale's long form, the label its short one.
    sampledAccessibleName = QStringLiteral("Capacity last sampled at ") + QLocale().toString(time, QLocale::LongFormat);
  }
  sampled_->setAccessibleName(sampledAccessibleName);
  // storageSampledLine() decides whether there is a line at all. None hides the label, and the
  // empty fallback clears its old text.
  const std::optional<std::string> sampledLine = storageSampledLine(sampledTime);
  sampled_->setVisible(sampledLine.has_value());
  sampled_->setText(QString::fromStdString(sampledLine.value_or("")));
  // Without a result the accounting page is left as it was. With one it gets the full set of
  // inputs each time, and setInputs() works out which slots need rebuilding.
  if (const auto& result = *viewModel_->result) {
    summary_->setInputs({.result = *result,
                         .selectedBandID = *viewModel_->selectedBandID,
                         .localSnapshotInventory = *viewModel_->localSnapshotInventory,
                         .localSnapshotPurgeState = *viewModel_->localSnapshotPurgeState,
                         .scanCoverage = *viewModel_->scanCoverage,
                         .deletingSnapshotID = *viewModel_->deletingSnapshotID,
                         .canRescan = viewModel_->canRescan()});
  }
}

}  // namespace quorrel
