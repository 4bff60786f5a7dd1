#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// Why a help page did not open, with the page a person can open by hand.
struct HelpOpenFailure {
  std::string anchor;
  std::string pagePath;  // the page's file; empty for a name that has no page
  std::string reason;    // a sentence for people

  friend bool operator==(const HelpOpenFailure&, const HelpOpenFailure&) = default;
};

// Every help button and help command opens a topic of the app's help book through this one
// operation. The book is a folder of local HTML pages installed with the app,
// "<resources>/help/<anchor>.html", one page per topic; by default a topic opens through
// xdg-open, in whatever the desktop opens web pages with.
class HelpRouter {
 public:
  HelpRouter() = delete;

  // Opens `anchor` of `book`; the outcome is not reported to the caller.
  using Opener = std::function<void(std::string_view anchor, std::string_view book)>;
  // Tells the user that a page did not open; called on any thread.
  using FailurePresenter = std::function<void(HelpOpenFailure)>;

  static constexpr std::string_view bookName = "ca.norrick.Quorrel.help";

  static void openAnchor(std::string_view anchor, std::string_view book = bookName);
  // Replaces the operation (a test records the calls; nothing restores the default).
  static void setOpener(Opener opener);
  // Where the default operation reports a page that did not open; none: the log only.
  static void setFailurePresenter(FailurePresenter presenter);

  // The default operation over the pages in `resourceDirectory`: a missing page, an xdg-open
  // that cannot start, or one that ends in failure within a few seconds, goes to the presenter.
  static Opener desktopOpener(std::string resourceDirectory);

  // The page of a topic. Nothing for another book, or an anchor outside letters, digits, ".",
  // "_" and "-", which could change what is opened.
  static std::optional<std::string> topicPath(std::string_view anchor, std::string_view book,
                                              std::string_view resourceDirectory);
  // That page as a file URL.
  static std::optional<std::string> topicURL(std::string_view anchor, std::string_view book,
                                             std::string_view resourceDirectory);
};

}  // namespace quorrel
