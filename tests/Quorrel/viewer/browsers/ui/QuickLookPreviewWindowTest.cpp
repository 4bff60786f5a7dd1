/*
 * Opens a real text file in the preview panel and sends it key presses directly, checking that a
 * letter leaves the panel open and Escape closes it.
 */
#include "Quorrel/viewer/browsers/ui/QuickLookPreviewWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

TEST(QuickLookPreviewWindowTest, EscapeClosesThePanelAndOtherKeysLeaveItOpen) {
  ensureOffscreenApplication();
  // `mkdtemp` overwrites the X's in place, so the pattern must be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/quorrel-preview-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  std::ofstream(folder / "note.txt") << "hello";
  MainQueue queue;
  QuickLookPreviewWindow panel(queue);
  ASSERT_TRUE(panel.showPanel((folder / "note.txt").string()));
  ASSERT_TRUE(panel.isPanelVisible());

  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  // `sendEvent` delivers before it returns, so the panel's state can be checked at once without
  // running an event loop.
  QApplication::sendEvent(panel.window(), &letter);
  EXPECT_TRUE(panel.isPanelVisible());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(panel.window(), &escape);
  EXPECT_FALSE(panel.isPanelVisible());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorrel
