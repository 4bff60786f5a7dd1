#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace quorrel::bench {

// The app opens its analysis windows only from a viewer already on screen, which has loaded
// Qt's fonts and style: a window of the common controls, painted once, stands in for it, so a
// window's first open is not charged with the process's one-time set-up.
inline void showViewerStandIn() {
  QWidget standIn;
  auto* layout = new QVBoxLayout(&standIn);
  layout->addWidget(new QLabel(QStringLiteral("1,234 files · 5.6 GB")));
  layout->addWidget(new QLineEdit());
  layout->addWidget(new QPushButton(QStringLiteral("Open")));
  layout->addWidget(new QListView());
  layout->addWidget(new QScrollArea());
  layout->addWidget(new QProgressBar());
  standIn.show();
  QApplication::processEvents();
  standIn.repaint();
}

}  // namespace quorrel::bench
