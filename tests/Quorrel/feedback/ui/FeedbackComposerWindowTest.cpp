/*
 * Checks the feedback window with real widgets offscreen. The two callbacks given to the window
 * record links and help requests instead of opening anything, so each test compares what was
 * recorded. It covers the encoding of the email link, the clipboard, text that outlives closing,
 * and the choice between a support site and the built-in help.
 */
#include "Quorrel/feedback/ui/FeedbackComposerWindow.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

class FeedbackComposerWindowTest : public ::testing::Test {
 protected:
  // A new composer for each test, as the text and the handoff message stay with the window even
  // when it is closed.
  void SetUp() override {
    ensureOffscreenApplication();
    composer = std::make_unique<FeedbackComposerWindow>(
        FeedbackDestinations{"team@example.org", "https://example.org/support", "https://example.org/privacy"},
        [this](const QUrl& url) {
          // Returning true reports that the link was opened, which leads to the opened text below.
          opened.push_back(url);
          return true;
        },
        [this] { ++supportHelpOpened; });
  }

  // Declared before the composer and so destroyed after it, because its callbacks write to these
  // members.
  std::vector<QUrl> opened;
  int supportHelpOpened = 0;
  std::unique_ptr<FeedbackComposerWindow> composer;
};

TEST_F(FeedbackComposerWindowTest, TheEmailLinkCarriesTheMessageExactlyAsWritten) {
  // Holds the characters that would break an unencoded link: & and = divide query items, # begins
  // a fragment, and the line break and ü need percent encoding.
  const QString body = QStringLiteral("a & b = c # d + e\nsecond line ü");
  composer->editor()->setPlainText(body);
  composer->openEmailApp();
  ASSERT_EQ(opened.size(), 1u);
  const QUrl& link = opened.front();
  EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(link.path(), QStringLiteral("team@example.org"));
  const QUrlQuery query(link);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Quorrel feedback"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
  // A plus sign left as it is may be read as a space by some programs, so it must appear as %2B in
  // the link.
  EXPECT_FALSE(link.toEncoded().contains('+')) << link.toEncoded().toStdString();
  EXPECT_EQ(composer->composer().handoffMessage(), std::string(FeedbackComposer::openedText));
}

TEST_F(FeedbackComposerWindowTest, CopyingPutsOnePlainTextOnTheClipboardAndClosingKeepsTheText) {
  composer->editor()->setPlainText(QStringLiteral("keep me"));
  composer->copyMessage();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // Plain text must be the only format, so that pasting brings no fonts or colours from the
  // editor.
  EXPECT_EQ(data->formats(), QStringList{QStringLiteral("text/plain")});
  EXPECT_EQ(data->text(), QStringLiteral("To: team@example.org\nSubject: Quorrel feedback\n\nkeep me"));
  // Shown, closed and shown again: both the text and the notice about the copy must survive.
  composer->present();
  composer->close();
  composer->present();
  EXPECT_EQ(composer->editor()->toPlainText(), QStringLiteral("keep me"));
  EXPECT_EQ(composer->composer().handoffMessage(), std::string(FeedbackComposer::copiedText));
  composer->openSupportPage();
  // Comparing the whole list also shows that copying opened no link earlier in this test.
  EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/support"))});
  EXPECT_EQ(supportHelpOpened, 0);
}

TEST_F(FeedbackComposerWindowTest, ShowingAMinimisedComposerBringsItBack) {
  composer->present();
  composer->showMinimized();
  // The window system may report the new state only through events, so these are processed before
  // the state is read.
  QCoreApplication::processEvents();
  ASSERT_TRUE(composer->isMinimized());
  composer->present();
  QCoreApplication::processEvents();
  EXPECT_FALSE(composer->isMinimized());
  EXPECT_TRUE(composer->isVisible());
}

// A build that names no site still has a support page: the one its help book ships with.
TEST(FeedbackComposerWindowWithoutSite, SupportPageOpensTheHelpBooksPage) {
  ensureOffscreenApplication();
  std::vector<QUrl> opened;
  int supportHelpOpened = 0;
  // The empty destinations name no site, so the button has to use the second callback and leave
  // the first one alone.
  FeedbackComposerWindow composer({}, [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  }, [&] { ++supportHelpOpened; });
  auto* support = composer.findChild<QPushButton*>(QStringLiteral("feedback-composer.support"));
  ASSERT_NE(support, nullptr);
  EXPECT_TRUE(support->isEnabled());
  support->click();
  EXPECT_EQ(supportHelpOpened, 1);
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace quorrel
