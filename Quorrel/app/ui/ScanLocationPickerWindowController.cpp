/*
 * Puts the picker's view in a top-level window, under a menu bar if one is supplied, and treats
 * the window's close event as the end of the picker. A close hides the window without deleting it;
 * the controller's destructor does that. The folder panel opens without blocking and reports
 * through a callback.
 */
#include "Quorrel/app/ui/ScanLocationPickerWindowController.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "Quorrel/app/ui/ScanLocationPickerView.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"

namespace quorrel {

ScanLocationPickerWindowController::ScanLocationPickerWindowController(std::shared_ptr<ScanLocationPickerViewModel> model,
                                                                       bool underTestHarness,
                                                                       const MenuBarMaker& makeMenuBar)
    : model_(std::move(model)), underTestHarness_(underTestHarness) {
  window_ = new QWidget(nullptr, Qt::Window);
  window_->setObjectName(QStringLiteral("scan-location-picker"));
  window_->setWindowTitle(QStringLiteral("Choose What to Scan"));
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  // The sizes are the content's: the menu bar sits above it.
  int menuBarHeight = 0;
  // An empty maker or a null result leaves the window without a menu bar and the height at 0. A
  // bar 24 high raises the minimum height to 384 and the starting height to 444.
  if (QWidget* menuBar = makeMenuBar ? makeMenuBar(*window_) : nullptr) {
    layout->setMenuBar(menuBar);
    menuBarHeight = menuBar->sizeHint().height();
  }
  window_->setMinimumSize(500, 360 + menuBarHeight);
  content_ = new ScanLocationPickerView(model_, window_);
  layout->addWidget(content_);
  window_->resize(560, 420 + menuBarHeight);
  // Follows the resize, because the needed height is measured at the window's width, and comes
  // before the centring, which uses the final size.
  content_->growWindowToFit();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = window_->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
  }
  window_->installEventFilter(this);
}

ScanLocationPickerWindowController::~ScanLocationPickerWindowController() {
  // The pointer clears itself if the window has already been destroyed, so it is not deleted
  // twice.
  if (window_) {
    window_->removeEventFilter(this);
    delete window_.data();
  }
}

void ScanLocationPickerWindowController::showWindow() {
  if (!window_ || underTestHarness_) {
    return;
  }
  bringWindowToFront(*window_);
}

void ScanLocationPickerWindowController::closeWindow() {
  if (window_) {
    window_->close();
  }
}

bool ScanLocationPickerWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Close && !closed_) {
    // Set before the calls below, so that a further close event, even one caused by the callback,
    // does not run them again.
    closed_ = true;
    model_->stopWatchingVolumes();
    if (auto closing = std::exchange(onClose, nullptr)) {
      closing();
    }
  }
  return QObject::eventFilter(watched, event);
}

void ScanLocationPickerWindowController::chooseFolder(std::function<void(std::optional<std::string>)> chosen) {
  auto* panel = new QFileDialog(window_, QStringLiteral("Choose a Folder to Scan"), QDir::homePath());
  panel->setObjectName(QStringLiteral("scan-location-picker.folder-panel"));
  panel->setAttribute(Qt::WA_DeleteOnClose);
  // Our own panel, so that its message shows.
  panel->setOption(QFileDialog::DontUseNativeDialog);
  panel->setOption(QFileDialog::ShowDirsOnly);
  panel->setFileMode(QFileDialog::Directory);
  panel->setLabelText(QFileDialog::Accept, QStringLiteral("Scan This Folder"));
  panel->setWindowModality(window_ ? Qt::WindowModal : Qt::ApplicationModal);
  // The message takes a new row below the panel's own, across its columns. If the panel's layout
  // is not a grid, the message is left out and the panel still works.
  if (auto* grid = qobject_cast<QGridLayout*>(panel->layout())) {
    auto* message = new QLabel(QStringLiteral("Quorrel will scan only this folder and its contents."), panel);
    message->setObjectName(QStringLiteral("scan-location-picker.folder-panel.message"));
    grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
  }
  // This signal comes for acceptance and cancelling alike, so the callback gets an answer in both
  // cases. The panel deletes itself once closed.
  connect(panel, &QFileDialog::finished, panel, [panel, chosen = std::move(chosen)](int result) {
    const QStringList folders = panel->selectedFiles();
    if (result == QDialog::Accepted && !folders.isEmpty()) {
      // Encoded as a file name, since the path is passed on as the bytes the file system uses.
      chosen(QFile::encodeName(folders.front()).toStdString());
    } else {
      chosen(std::nullopt);
    }
  });
  panel->open();
}

}  // namespace quorrel
