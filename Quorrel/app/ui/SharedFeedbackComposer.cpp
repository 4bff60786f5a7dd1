/*
 * Makes the feedback window once, on the first call, and hands out that same window afterwards.
 */
#include "Quorrel/app/ui/SharedFeedbackComposer.h"

#include <QCoreApplication>
#include <QDesktopServices>

#include "Quorrel/app/HelpRouter.h"
#include "Quorrel/feedback/ui/FeedbackComposerWindow.h"
#include "platform/bundle/BundleInfo.h"

namespace quorrel {

FeedbackComposerWindow& sharedFeedbackComposer() {
  static FeedbackComposerWindow* window = [] {
    auto* made = new FeedbackComposerWindow(
        FeedbackDestinations::read(BundleInfo::main()), [](const QUrl& url) { return QDesktopServices::openUrl(url); },
        [] { HelpRouter::openAnchor("support"); });
    // Deletion is tied to quitting because a static pointer frees nothing itself; the returned
    // reference must not be used after that.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, &QObject::deleteLater);
    return made;
  }();
  return *window;
}

}  // namespace quorrel
