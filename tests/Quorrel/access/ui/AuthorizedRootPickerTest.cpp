/*
 * Checks how the folder chooser is set up and what it returns, on an offscreen Qt application. The
 * settings are read from a dialog that is configured but never shown; the result needs a real
 * modal run, so an answer is queued on the event loop before the blocking call.
 */
#include "Quorrel/access/ui/AuthorizedRootPicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/fs/RealPath.h"
#include "tests/Quorrel/OffscreenApplication.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(AuthorizedRootPickerTest, AsksForOneExistingFolderWithItsOwnTitleMessageAndPrompt) {
  ensureOffscreenApplication();
  const testing::TemporaryDirectory folder;
  // Resolved first because the temporary folder may lie behind a link, and the path is later
  // compared as text.
  const std::string start = *resolveRealPath(folder.path());
  QFileDialog dialog;
  AuthorizedRootPicker::configure(dialog, start);

  EXPECT_EQ(dialog.windowTitle().toStdString(), "Authorize a Folder or Volume");
  EXPECT_EQ(dialog.labelText(QFileDialog::Accept).toStdString(), "Authorize");
  const auto* message = dialog.findChild<QLabel*>("authorized-root-picker.message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text().toStdString(), "Choose a folder or mounted volume for Quorrel to scan and watch.");
  EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory) << "folders, one at a time";
  EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
  EXPECT_TRUE(dialog.testOption(QFileDialog::ReadOnly)) << "no new folders";
  EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(dialog.directory().absolutePath().toStdString(), start);
}

// Answers the chooser once it runs, as the user would: looks for it on every turn of the event
// loop until it is up.
void answerTheChooser(std::function<void(QFileDialog&)> answer) {
  // A zero timer fires once the event loop turns, possibly before the dialog is the active modal
  // widget; the answer is then moved into a new timer, which is why the lambda is mutable.
  QTimer::singleShot(0, [answer = std::move(answer)]() mutable {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      answer(*dialog);
    } else {
      answerTheChooser(std::move(answer));
    }
  });
}

TEST(AuthorizedRootPickerTest, GivesTheFolderChosenAndNothingWhenCancelled) {
  ensureOffscreenApplication();
  const testing::TemporaryDirectory folder;
  const std::string start = *resolveRealPath(folder.path());
  const AuthorizedRootPicker picker = AuthorizedRootPicker::system();

  // Must be queued before `choose`, which does not return until the dialog closes.
  answerTheChooser([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(picker.choose(start), std::nullopt);

  // `accept` is protected in QFileDialog but public in QDialog; being virtual, the call still runs
  // the file dialog's own version.
  answerTheChooser([](QFileDialog& dialog) { static_cast<QDialog&>(dialog).accept(); });
  EXPECT_EQ(picker.choose(start), start) << "the folder it opened in, chosen as it is";
}

}  // namespace
}  // namespace quorrel
