/*
 * Saves a performance report for three folder choices in turn and reads the message box that
 * answers each one. The box is looked up among the application's top-level widgets, so one case's
 * box must be gone before the next case starts waiting. Background work is settled before the
 * queue and the temporary folder go out of scope.
 */
#include "Quorrel/app/ui/TrayStatusMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include <filesystem>

#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

QMessageBox* shownMessage() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
      return box;
    }
  }
  return nullptr;
}

// The report goes to disk off the main queue; only its answer, the alert, comes back on it.
TEST(TrayPerformanceReport, SavesIntoTheLogsFolderAndSaysWhereOrWhyNot) {
  ensureOffscreenApplication();
  testing::TemporaryDirectory home;
  MainQueue queue;
  const struct {
    std::optional<std::string> folder;
    QString message;
  } cases[] = {
      {home.path() + "/state/Quorrel/Logs", QStringLiteral("Performance report saved")},
      {home.writeFile("taken"), QStringLiteral("Could not create log directory")},
      {std::nullopt, QStringLiteral("Could not create log directory")},
  };
  for (const auto& [folder, message] : cases) {
    savePerformanceReportAndTell(folder, queue, true);
    // A wait that runs out ends the test here, before a null box could be dereferenced below.
    ASSERT_TRUE(queue.drainUntil([] { return shownMessage() != nullptr; }, std::chrono::seconds(20)));
    QMessageBox* box = shownMessage();
    EXPECT_EQ(box->text(), message);
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    if (message == QStringLiteral("Performance report saved")) {
      const std::string report = box->informativeText().toStdString();
      EXPECT_TRUE(report.starts_with(*folder + "/perf-") && report.ends_with(".txt")) << report;
      EXPECT_TRUE(std::filesystem::is_regular_file(report));
    }
    // A closed box is no longer visible, so shownMessage() passes over it. Left open, it would
    // satisfy the next wait at once with this case's text.
    box->close();
    QApplication::processEvents();
  }
  settleBackgroundWork(queue);
}

}  // namespace
}  // namespace quorrel
