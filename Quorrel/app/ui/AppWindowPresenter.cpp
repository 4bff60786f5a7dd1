/*
 * Puts up the app's top-level surfaces and tells the owner, through the Actions callbacks, when no
 * work window is left. Showing a picker closes the previous one, builds a model and a controller,
 * and gives them a serial number that later answers are checked against. A location picked there
 * goes out through openLocation, whose answer closes the picker or shows it again. An
 * application-wide event filter reports hiding windows, and one queued check then decides whether
 * any remains. Dialogs open without blocking, so their results arrive in callbacks after the
 * method returned.
 */
#include "Quorrel/app/ui/AppWindowPresenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <memory>
#include <utility>

#include "Quorrel/access/MountedVolumes.h"
#include "Quorrel/access/ScanLocationFolderChoice.h"
#include "Quorrel/access/ScanLocationPickerViewModel.h"
#include "Quorrel/app/ui/ScanLocationPickerWindowController.h"
#include "Quorrel/app/HelpRouter.h"
#include "Quorrel/app/ui/SharedFeedbackComposer.h"
#include "Quorrel/feedback/ui/FeedbackComposerWindow.h"
#include "Quorrel/guide/ui/FeatureGuideWindow.h"
#include "Quorrel/savedscans/ui/SavedScanFileDialogs.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"

namespace quorrel {
namespace {

// The windows a person works in, as opposed to menus, tool tips and the like.
bool isWorkWindow(const QWindow& window) { return window.type() == Qt::Window || window.type() == Qt::Dialog; }

// Calls `hidden` whenever a window of the app hides or closes.
class WindowHideWatch final : public QObject {
 public:
  explicit WindowHideWatch(std::function<void()> hidden) : hidden_(std::move(hidden)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

  // One closing window can call hidden_ several times, as its QWidget and its QWindow may each get
  // Close and Hide events. windowHidden folds those calls into one check.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
      const auto* window = qobject_cast<QWindow*>(watched);
      const auto* widget = qobject_cast<QWidget*>(watched);
      if ((window != nullptr && isWorkWindow(*window)) || (widget != nullptr && widget->isWindow())) {
        hidden_();
      }
    }
    return false;
  }

 private:
  std::function<void()> hidden_;
};

}  // namespace

AppWindowPresenter::AppWindowPresenter(Executor& mainQueue, Actions actions)
    : mainQueue_(mainQueue), actions_(std::move(actions)) {
  if (QCoreApplication::instance() == nullptr) {
    return;
  }
  windowWatch_ = std::make_unique<WindowHideWatch>([this] { windowHidden(); });
  // The focus window is null while another application is in front; such changes are skipped, so
  // the last work window is still known on return. The connection ends with the watch, its context
  // object.
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, windowWatch_.get(), [this](QWindow* focused) {
    if (focused != nullptr && isWorkWindow(*focused)) {
      lastActiveWindow_ = focused;
    }
  });
}

// Defined here because the header only forward-declares the picker's controller, and unique_ptr
// needs the complete type to delete it.
AppWindowPresenter::~AppWindowPresenter() = default;

std::unique_ptr<ScanLocationPickerWindowController> AppWindowPresenter::makePicker() {
  std::shared_ptr<ScanLocationVolumeSource> source =
      actions_.makeVolumeSource ? actions_.makeVolumeSource() : MountedVolumes::make();
  auto model = ScanLocationPickerViewModel::make(mainQueue_, std::move(source), actions_.requiresAuthorizationConfirmation);
  auto picker = std::make_unique<ScanLocationPickerWindowController>(model, actions_.underTestHarness, actions_.makeMenuBar);
  ScanLocationPickerWindowController* controller = picker.get();
  // Every handler acts on its own picker only: a newer picker that replaced it is left alone.
  const std::uint64_t serial = ++pickerSerial_;
  model->onChooseLocation = [this, serial](const ScanLocationPickerItem& item) { openChosen(item.url, serial); };
  model->onChooseFolder = [this, controller, serial] {
    controller->chooseFolder([this, serial](std::optional<std::string> folder) {
      ScanLocationFolderChoice::complete(
          mainQueue_, std::move(folder), [this, serial] { showPickerAgain(serial); },
          [this](const std::string& path, std::function<void(bool)> answer) {
            if (actions_.openLocation) {
              actions_.openLocation(path, std::move(answer));
            } else {
              answer(false);
            }
          },
          [this, serial] { closePicker(serial); });
    });
  };
  model->onCancel = [this, serial] { dismissPicker(serial); };
  // The window closed by itself (its close button): the picker goes on a later turn, not from
  // inside its own close.
  controller->onClose = [this, serial] {
    // Set at once and not in the posted task: the hide may already have queued the no-window
    // check, which reads this flag when it runs.
    if (pickerSerial_ == serial) {
      pickerDismissed_ = true;
    }
    mainQueue_.post([this, serial] {
      if (pickerSerial_ == serial) {
        picker_.reset();
      }
    });
  };
  return picker;
}

void AppWindowPresenter::openChosen(const std::string& path, std::uint64_t serial) {
  if (!actions_.openLocation) {
    return;
  }
  actions_.openLocation(path, [this, serial](bool opened) {
    if (opened) {
      closePicker(serial);
    } else {
      showPickerAgain(serial);
    }
  });
}

// If picker 1 is still opening a folder when picker 2 is shown, the answer for serial 1 no longer
// matches pickerSerial_, which is 2, and the new picker stays open.
void AppWindowPresenter::closePicker(std::uint64_t serial) {
  if (picker_ && pickerSerial_ == serial) {
    closeScanLocationPicker();
  }
}

void AppWindowPresenter::dismissPicker(std::uint64_t serial) {
  if (picker_ && pickerSerial_ == serial) {
    // Marked before closing, since the check that the close leads to reads the flag;
    // closeScanLocationPicker clears onClose, so that handler will not set it.
    pickerDismissed_ = true;
    closeScanLocationPicker();
  }
}

void AppWindowPresenter::windowHidden() {
  if (std::exchange(noWindowCheckPending_, true)) {
    return;
  }
  // Once the hide settled: a window that replaces the one hiding is shown by then.
  mainQueue_.post([this, alive = std::weak_ptr(lifetime_)] {
    if (alive.expired()) {
      return;
    }
    noWindowCheckPending_ = false;
    // Cleared by each check, even when a window is still visible, so an earlier dismissal is not
    // reported with a later, unrelated last close.
    const bool dismissed = std::exchange(pickerDismissed_, false);
    if (!hasVisibleWindow() && actions_.noWindowLeft) {
      actions_.noWindowLeft(dismissed);
    }
  });
}

void AppWindowPresenter::showPickerAgain(std::uint64_t serial) {
  if (picker_ && pickerSerial_ == serial) {
    picker_->showWindow();
  }
}

void AppWindowPresenter::showScanLocationPicker() {
  closeScanLocationPicker();
  picker_ = makePicker();
  picker_->showWindow();
}

void AppWindowPresenter::closeScanLocationPicker() {
  // Taken out of picker_ first, so that picker() is null and the serial handlers do nothing while
  // the window closes. The shared_ptr lets the empty task below hold the controller until it runs.
  std::shared_ptr<ScanLocationPickerWindowController> closing = std::move(picker_);
  if (closing) {
    // This close is the presenter's own, so it must not reach the handler that records a dismissal
    // by the user.
    closing->onClose = nullptr;
    closing->closeWindow();
    // Often called from one of the picker's own buttons: it goes once that call returned.
    mainQueue_.post([closing] {});
  }
}

void AppWindowPresenter::showFeatureGuide(std::shared_ptr<OnboardingViewModel> model) {
  closeFeatureGuide();
  // Its close button only hides it: the run goes on until the model reports its end.
  featureGuide_ = new FeatureGuideWindow(std::move(model), [] { HelpRouter::openAnchor("read-only-mode"); });
  centreOnScreen(*featureGuide_);
  featureGuide_->show();
  featureGuide_->raise();
  featureGuide_->activateWindow();
}

void AppWindowPresenter::closeFeatureGuide() {
  // Often called from one of the guide's own buttons: it goes once that call returned.
  if (QPointer<FeatureGuideWindow> closing = std::exchange(featureGuide_, nullptr)) {
    // The field is already null here, so featureGuide() reports none at once although the window
    // is deleted on a later turn. A guide that Qt has deleted leaves a null QPointer and is
    // skipped.
    closing->hide();
    closing->deleteLater();
  }
}

void AppWindowPresenter::confirmWholeVolumeWatch(std::function<void(bool)> answered) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorrel"), QStringLiteral("Watch this whole volume?"),
                              QMessageBox::NoButton);
  box->setInformativeText(QStringLiteral(
      "Watch is best effort and can affect performance. Filesystem events may be lost; if recovery cannot produce a "
      "coherent result, Quorrel degrades to the last coherent completed scan."));
  QPushButton* start = box->addButton(QStringLiteral("Start Watch"), QMessageBox::AcceptRole);
  box->addButton(QMessageBox::Cancel);
  box->setDefaultButton(start);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // The signal comes for Cancel and Escape too, so the caller also hears a refusal, as false. The
  // clicked button is compared because the result code of a custom button is an opaque value.
  QObject::connect(box, &QMessageBox::finished, [box, start, answered = std::move(answered)] {
    answered(box->clickedButton() == start);
  });
  box->open();
}

// A minimised window still counts as visible, so minimising everything with hideWindows does not
// report that no window is left.
bool AppWindowPresenter::hasVisibleWindow() const {
  for (const QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && isWorkWindow(*window)) {
      return true;
    }
  }
  return false;
}

bool AppWindowPresenter::bringLastWindowToFront() {
  QWindow* window = lastActiveWindow_ && lastActiveWindow_->isVisible() ? lastActiveWindow_.data() : nullptr;
  for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
    if (window == nullptr && candidate->isVisible() && isWorkWindow(*candidate)) {
      window = candidate;
    }
  }
  if (window == nullptr) {
    return false;
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowHandle() == window) {
      bringWindowToFront(*widget);
      return true;
    }
  }
  // Reached for a QWindow that belongs to no top-level widget. Just the minimised bit is cleared,
  // so a window that is both minimised and maximised comes back maximised.
  window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->requestActivate();
  return true;
}

void AppWindowPresenter::showAlert(const std::string& message, const std::string& informativeText, Task dismissed) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorrel"), QString::fromStdString(message),
                              QMessageBox::Ok);
  box->setInformativeText(QString::fromStdString(informativeText));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Shared so that the handler, whose captures are const, can empty the task before running it; it
  // then runs at most once. An empty task is allowed.
  auto onDismissed = std::make_shared<Task>(std::move(dismissed));
  QObject::connect(box, &QMessageBox::finished, [onDismissed] {
    if (*onDismissed) {
      std::exchange(*onDismissed, nullptr)();
    }
  });
  box->open();
}

void AppWindowPresenter::openSettings(std::optional<SettingsSection> section) {
  if (actions_.openSettings) {
    actions_.openSettings(section);
  }
}

void AppWindowPresenter::showFeedbackComposer() { sharedFeedbackComposer().present(); }

// Minimised rather than hidden: the taskbar (and the desktop's window list) brings each back.
void AppWindowPresenter::hideWindows() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Hidden windows are skipped, since showMinimized would bring them back to the taskbar.
    if (window->isVisible() && window->isWindow()) {
      window->showMinimized();
    }
  }
}

void AppWindowPresenter::chooseSavedScan(std::function<void(std::optional<std::string>)> chosen) {
  QFileDialog* dialog = makeSavedScanOpenDialog();
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QFileDialog::finished, [dialog, chosen = std::move(chosen)](int result) {
    const QStringList files = dialog->selectedFiles();
    // The signal also comes on cancel, when the caller gets nullopt, so it has an answer either
    // way. encodeName gives the path in the file system's encoding, as plain file calls expect.
    if (result == QDialog::Accepted && !files.isEmpty()) {
      chosen(QFile::encodeName(files.front()).toStdString());
    } else {
      chosen(std::nullopt);
    }
  });
  dialog->open();
}

}  // namespace quorrel
