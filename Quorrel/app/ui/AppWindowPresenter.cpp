#include "Quorrel/app/ui/AppWindowPresenter.h"

#include <QAction>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>

#include <memory>
#include <utility>

#include "Quorrel/access/MountedVolumes.h"
#include "Quorrel/access/ScanLocationFolderChoice.h"
#include "Quorrel/access/ScanLocationPickerViewModel.h"
#include "Quorrel/app/ui/ScanLocationPickerWindowController.h"

namespace quorrel {

AppWindowPresenter::AppWindowPresenter(Executor& mainQueue, Actions actions)
    : mainQueue_(mainQueue), actions_(std::move(actions)) {}

AppWindowPresenter::~AppWindowPresenter() = default;

std::unique_ptr<ScanLocationPickerWindowController> AppWindowPresenter::makePicker() {
  std::shared_ptr<ScanLocationVolumeSource> source =
      actions_.makeVolumeSource ? actions_.makeVolumeSource() : MountedVolumes::make();
  auto model = ScanLocationPickerViewModel::make(mainQueue_, std::move(source), actions_.requiresAuthorizationConfirmation);
  auto picker = std::make_unique<ScanLocationPickerWindowController>(model);
  ScanLocationPickerWindowController* controller = picker.get();
  model->onChooseLocation = [this](const ScanLocationPickerItem& item) { openChosen(item.url); };
  model->onChooseFolder = [this, controller] {
    controller->chooseFolder([this](std::optional<std::string> folder) {
      ScanLocationFolderChoice::complete(
          mainQueue_, std::move(folder), [this] { showPickerAgain(); },
          [this](const std::string& path, std::function<void(bool)> answer) {
            if (actions_.openLocation) {
              actions_.openLocation(path, std::move(answer));
            } else {
              answer(false);
            }
          },
          [this] { closeScanLocationPicker(); });
    });
  };
  model->onCancel = [this] { closeScanLocationPicker(); };
  // The window closed by itself (its close button): the picker goes on a later turn, not from
  // inside its own close.
  controller->onClose = [this, controller] {
    mainQueue_.post([this, controller] {
      if (picker_.get() == controller) {
        picker_.reset();
      }
    });
  };
  auto* quit = new QAction(QStringLiteral("Quit Quorrel"), controller->window());
  quit->setShortcut(QKeySequence::Quit);
  quit->setShortcutContext(Qt::ApplicationShortcut);
  QObject::connect(quit, &QAction::triggered, controller->window(), [this] {
    if (actions_.quit) {
      actions_.quit();
    }
  });
  controller->window()->addAction(quit);
  return picker;
}

void AppWindowPresenter::openChosen(const std::string& path) {
  if (!actions_.openLocation) {
    return;
  }
  actions_.openLocation(path, [this](bool opened) {
    if (opened) {
      closeScanLocationPicker();
    } else {
      showPickerAgain();
    }
  });
}

void AppWindowPresenter::showPickerAgain() {
  if (picker_) {
    picker_->showWindow();
  }
}

void AppWindowPresenter::showScanLocationPicker() {
  closeScanLocationPicker();
  picker_ = makePicker();
  picker_->showWindow();
}

void AppWindowPresenter::closeScanLocationPicker() {
  std::shared_ptr<ScanLocationPickerWindowController> closing = std::move(picker_);
  if (closing) {
    closing->onClose = nullptr;
    closing->closeWindow();
    // Often called from one of the picker's own buttons: it goes once that call returned.
    mainQueue_.post([closing] {});
  }
}

void AppWindowPresenter::presentInitialSetup() { showScanLocationPicker(); }

void AppWindowPresenter::presentFeatureGuide(const std::vector<FeatureGuideTopic>&) { showScanLocationPicker(); }

void AppWindowPresenter::closeFeatureGuide() {}

bool AppWindowPresenter::hasVisibleWindow() const {
  for (const QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && (window->type() == Qt::Window || window->type() == Qt::Dialog)) {
      return true;
    }
  }
  return false;
}

void AppWindowPresenter::showAlert(const std::string& message, const std::string& informativeText, Task dismissed) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorrel"), QString::fromStdString(message),
                              QMessageBox::Ok);
  box->setInformativeText(QString::fromStdString(informativeText));
  box->setAttribute(Qt::WA_DeleteOnClose);
  auto onDismissed = std::make_shared<Task>(std::move(dismissed));
  QObject::connect(box, &QMessageBox::finished, [onDismissed] {
    if (*onDismissed) {
      std::exchange(*onDismissed, nullptr)();
    }
  });
  box->open();
}

void AppWindowPresenter::chooseSavedScan(std::function<void(std::optional<std::string>)> chosen) {
  auto* dialog = new QFileDialog(nullptr, QStringLiteral("Open a Quorrel saved scan as a read-only local document."),
                                 QDir::homePath());
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(QStringLiteral("Quorrel saved scan (*.quorrelscan)"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QFileDialog::finished, [dialog, chosen = std::move(chosen)](int result) {
    const QStringList files = dialog->selectedFiles();
    if (result == QDialog::Accepted && !files.isEmpty()) {
      chosen(QFile::encodeName(files.front()).toStdString());
    } else {
      chosen(std::nullopt);
    }
  });
  dialog->open();
}

}  // namespace quorrel
