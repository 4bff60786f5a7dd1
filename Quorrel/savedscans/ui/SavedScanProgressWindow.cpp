#include "Quorrel/savedscans/ui/SavedScanProgressWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace quorrel {

QString SavedScanProgressWindow::title(SavedScanFileOperationKind kind) {
  return kind == SavedScanFileOperationKind::save ? QStringLiteral("Saving Completed Scan")
                                                  : QStringLiteral("Opening Saved Scan");
}

QString SavedScanProgressWindow::text(SavedScanFileOperationKind kind) {
  return kind == SavedScanFileOperationKind::save ? QStringLiteral("Preparing and writing the saved scan…")
                                                  : QStringLiteral("Reading and checking the saved scan…");
}

SavedScanProgressWindow::SavedScanProgressWindow(SavedScanFileOperationKind kind)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("saved-scan-progress"));
  setWindowTitle(title(kind));
  setFixedSize(contentWidth, contentHeight);
  auto* busy = new QProgressBar(this);
  busy->setObjectName(QStringLiteral("saved-scan-progress.indicator"));
  busy->setRange(0, 0);  // indeterminate: it animates until the panel closes
  busy->setTextVisible(false);
  busy->setFixedWidth(48);
  busy->setAccessibleName(title(kind));
  auto* label = new QLabel(text(kind), this);
  label->setObjectName(QStringLiteral("saved-scan-progress.text"));
  auto* row = new QHBoxLayout(this);
  row->setSpacing(14);
  row->addStretch(1);
  row->addWidget(busy);
  row->addWidget(label);
  row->addStretch(1);
}

std::function<void()> SavedScanProgressWindow::present(SavedScanFileOperationKind kind) {
  QPointer<SavedScanProgressWindow> panel = new SavedScanProgressWindow(kind);
  panel->setAttribute(Qt::WA_DeleteOnClose);
  panel->show();
  return [panel] {
    if (panel) {
      panel->close();
    }
  };
}

}  // namespace quorrel
