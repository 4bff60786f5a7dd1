#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include <functional>

#include "Quorrel/feedback/FeedbackComposer.h"

namespace quorrel {

// The mailto link of a feedback message: the address as path, "subject" and "body" with every
// character outside the unreserved set percent-encoded, so "&", "=", "#", "+" and line breaks
// reach the email app as written.
QUrl feedbackMailURL(const std::string& address, const std::string& message);

// The "Send Feedback to Quorrel" window: the user writes a message and hands it to their own
// email app, or copies it. Closing hides it, so the text is kept until the app quits. It starts
// centred on the screen.
class FeedbackComposerWindow final : public QWidget {
 public:
  // Opens a URL with the desktop and answers whether it was taken.
  using URLOpener = std::function<bool(const QUrl&)>;

  // `openSupportHelp` opens the support page of the help book, for a build that names no site.
  FeedbackComposerWindow(FeedbackDestinations destinations, URLOpener openURL, std::function<void()> openSupportHelp,
                         QWidget* parent = nullptr);

  // Shows (restoring a minimised window), raises and activates the window.
  void present();

  void copyMessage();
  void openEmailApp();
  void openSupportPage();

  QPlainTextEdit* editor() const { return editor_; }
  const FeedbackComposer& composer() const { return composer_; }

 private:
  void showHandoffMessage();

  FeedbackComposer composer_;
  URLOpener openURL_;
  std::function<void()> openSupportHelp_;
  QPlainTextEdit* editor_ = nullptr;
  QLabel* handoff_ = nullptr;
};

}  // namespace quorrel
