#include "Quorrel/savedscans/ui/SavedScanFileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "Quorrel/savedscans/SavedScanFileWorkflow.h"

namespace quorrel {

std::optional<std::string> chooseSavedScanDestination(const std::string& defaultName) {
  QFileDialog dialog(nullptr, QString::fromUtf8(savedScanSavePanelMessage.data(),
                                                static_cast<qsizetype>(savedScanSavePanelMessage.size())));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromUtf8(savedScanFileFilter.data(), static_cast<qsizetype>(savedScanFileFilter.size())));
  dialog.setDefaultSuffix(QString::fromUtf8(savedScanFileExtension.data(),
                                            static_cast<qsizetype>(savedScanFileExtension.size())));
  dialog.setDirectory(QDir::homePath());
  dialog.selectFile(QString::fromStdString(defaultName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return savedScanPathWithExtension(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
}

}  // namespace quorrel
