#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// Every help button and help command opens a topic of the app's help book through this one
// operation. The help book is a folder of local HTML pages, "<resources>/help/<book>/index.html",
// whose topics are anchors within it; by default the topic opens in the desktop's browser.
class HelpRouter {
 public:
  HelpRouter() = delete;

  // Opens `anchor` of `book`; the outcome is not reported.
  using Opener = std::function<void(std::string_view anchor, std::string_view book)>;

  static constexpr std::string_view bookName = "ca.norrick.Quorrel.help";

  static void openAnchor(std::string_view anchor, std::string_view book = bookName);
  // Replaces the operation (a test records the calls; nothing restores the default).
  static void setOpener(Opener opener);

  // The page address of a topic: a file URL with the anchor as its fragment. Nothing for an
  // anchor or book outside letters, digits, ".", "_" and "-", which could change what is opened.
  static std::optional<std::string> topicURL(std::string_view anchor, std::string_view book,
                                             std::string_view resourceDirectory);
};

}  // namespace quorrel
