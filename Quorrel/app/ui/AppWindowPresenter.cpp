#include "Quorrel/app/ui/AppWindowPresenter.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <utility>

namespace quorrel {

AppWindowPresenter::AppWindowPresenter(Actions actions) : actions_(std::move(actions)) {}

AppWindowPresenter::~AppWindowPresenter() { delete picker_.data(); }

QWidget* AppWindowPresenter::makePickerWindow() {
  auto* window = new QWidget();
  window->setObjectName(QStringLiteral("scan-location-picker"));
  window->setWindowTitle(QStringLiteral("Choose What to Scan"));
  window->setMinimumSize(500, 360);
  window->resize(560, 420);

  auto* layout = new QVBoxLayout(window);
  auto* prompt = new QLabel(QStringLiteral("Choose a folder or volume to scan."), window);
  prompt->setAlignment(Qt::AlignCenter);
  auto* chooseFolder = new QPushButton(QStringLiteral("Choose Folder\u2026"), window);
  chooseFolder->setObjectName(QStringLiteral("choose-folder"));
  chooseFolder->setDefault(true);
  layout->addStretch();
  layout->addWidget(prompt);
  layout->addWidget(chooseFolder, 0, Qt::AlignHCenter);
  layout->addStretch();

  QObject::connect(chooseFolder, &QPushButton::clicked, window, [this, window] {
    const QString folder = QFileDialog::getExistingDirectory(window, QStringLiteral("Choose What to Scan"), QDir::homePath());
    if (!folder.isEmpty() && actions_.chooseFolder) {
      window->close();
      actions_.chooseFolder(QFile::encodeName(folder).toStdString());
    }
  });
  auto* quit = new QAction(QStringLiteral("Quit Quorrel"), window);
  quit->setShortcut(QKeySequence::Quit);
  quit->setShortcutContext(Qt::ApplicationShortcut);
  QObject::connect(quit, &QAction::triggered, window, [this] {
    if (actions_.quit) {
      actions_.quit();
    }
  });
  window->addAction(quit);
  return window;
}

void AppWindowPresenter::showScanLocationPicker() {
  closeScanLocationPicker();
  picker_ = makePickerWindow();
  picker_->show();
  picker_->raise();
  picker_->activateWindow();
}

void AppWindowPresenter::closeScanLocationPicker() {
  if (picker_) {
    picker_->close();
    picker_->deleteLater();
    picker_ = nullptr;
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
