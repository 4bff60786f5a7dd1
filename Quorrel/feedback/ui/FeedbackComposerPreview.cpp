/*
 * Builds a real feedback window, drives it into the requested state through its public methods and
 * grabs it as an image without showing it.
 */
#include "Quorrel/feedback/ui/FeedbackComposerPreview.h"

#include "Quorrel/feedback/ui/FeedbackComposerWindow.h"
#include "platform/bundle/BundleInfo.h"

namespace quorrel {

std::expected<QImage, std::string> feedbackComposerPreviewImage(std::string_view state) {
  if (state != "" && state != "copied" && state != "too-long") {
    return std::unexpected("the feedback composer's states are copied and too-long");
  }
  // The addresses of the build being run, as the app shows them; nothing is opened.
  FeedbackComposerWindow window(FeedbackDestinations::read(BundleInfo::main()), [](const QUrl&) { return false; },
                                [] {});
  // Set before the actions below, because the window copies the editor's text into its composer on
  // each change.
  window.editor()->setPlainText(
      QStringLiteral("The treemap of my photo library takes a while to appear.\nEverything else works well!"));
  if (state == "copied") {
    window.copyMessage();
  } else if (state == "too-long") {
    // The sample message is short; the "did not open" line appears because the opener given above
    // answers false.
    window.openEmailApp();
  }
  window.resize(540, 430);
  window.ensurePolished();
  return window.grab().toImage();
}

}  // namespace quorrel
