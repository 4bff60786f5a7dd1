/*
 * Checks the way from a help topic's name to a page on screen, and that the pages exist. Requests
 * pass through one replaceable opener; the desktop opener turns the topic into a local page and
 * hands its URL to xdg-open, and problems go to a replaceable failure presenter. Both replacements
 * are shared by the whole process, so a test that installs one capturing its own objects must
 * replace it before it ends. The fixture runs the desktop opener against small shell scripts, and
 * the last test compares the built help book with the main menu.
 */
#include "Quorrel/app/HelpRouter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "Quorrel/app/MainMenuModel.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(HelpRouter, EveryRequestGoesThroughTheOneReplaceableOperation) {
  std::vector<std::pair<std::string, std::string>> opened;
  // Holds a reference to the local vector, so the opener is swapped for an empty one below before
  // that vector goes away.
  HelpRouter::setOpener([&](std::string_view anchor, std::string_view book) { opened.emplace_back(anchor, book); });
  HelpRouter::openAnchor("read-only-mode");
  HelpRouter::openAnchor("privacy", "other.help");
  HelpRouter::setOpener([](std::string_view, std::string_view) {});
  ASSERT_EQ(opened.size(), 2u);
  // The first request named no book, so the default one is filled in.
  EXPECT_EQ(opened[0], (std::pair<std::string, std::string>{"read-only-mode", "ca.norrick.Quorrel.help"}));
  EXPECT_EQ(opened[1], (std::pair<std::string, std::string>{"privacy", "other.help"}));
}

TEST(HelpRouter, EachTopicIsALocalPageOfItsOwn) {
  EXPECT_EQ(HelpRouter::topicPath("keyboard-shortcuts", HelpRouter::bookName, "/usr/share/quorrel"),
            "/usr/share/quorrel/help/keyboard-shortcuts.html");
  // The space is percent-encoded while the slashes stay, so the result is still one path.
  EXPECT_EQ(HelpRouter::topicURL("privacy", HelpRouter::bookName, "/opt/my apps/share/quorrel"),
            "file:///opt/my%20apps/share/quorrel/help/privacy.html");
}

TEST(HelpRouter, RefusesNamesThatCouldChangeWhatIsOpened) {
  const std::string_view ours = HelpRouter::bookName;
  // The first five are refused for the anchor: a space, a fragment sign, nothing at all, and two
  // ways to climb out of the help folder. The last has a good anchor but a book other than ours,
  // which has no local pages here.
  const std::vector<std::pair<std::string_view, std::string_view>> refused{
      {"a b", ours}, {"x#y", ours}, {"", ours}, {"..", ours}, {"../x", ours}, {"privacy", "other.help"}};
  for (const auto& [anchor, book] : refused) {
    EXPECT_EQ(HelpRouter::topicURL(anchor, book, "/usr/share/quorrel"), std::nullopt) << anchor << " " << book;
  }
}

// A resource folder with one page, and a PATH whose xdg-open is the given script (none: no
// xdg-open at all), for one test.
class DesktopOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(resources_ / "help");
    std::ofstream(resources_ / "help" / "support.html") << "<html></html>";
    std::filesystem::create_directories(bin_);
    if (const char* path = std::getenv("PATH")) {
      savedPath_ = path;
    }
    // Only the test's own xdg-open is found, whatever the machine has installed.
    setenv("PATH", bin_.c_str(), 1);
    // A promise takes one value, so each promise allows one reported failure; a second set_value
    // on it would throw.
    HelpRouter::setFailurePresenter([this](HelpOpenFailure failure) { failure_.set_value(std::move(failure)); });
  }
  void TearDown() override {
    // The presenter holds a pointer to this fixture and must go before the fixture does.
    HelpRouter::setFailurePresenter(nullptr);
    setenv("PATH", savedPath_.c_str(), 1);
  }

  void installXdgOpen(const std::string& body) {
    const auto script = bin_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }

  // Waits for the presenter to be called, and returns nothing if it stays silent for the whole
  // time. A promise hands out its future once, so this works once per promise; a test that calls
  // it again has to renew failure_ first.
  std::optional<HelpOpenFailure> failureWithin(std::chrono::seconds wait) {
    auto future = failure_.get_future();
    if (future.wait_for(wait) != std::future_status::ready) {
      return std::nullopt;
    }
    return future.get();
  }

  std::string page() const { return (resources_ / "help" / "support.html").string(); }

  // Must stay the first member: the two paths below are built from it, and members are initialized
  // in the order they are declared.
  testing::TemporaryDirectory directory_;
  std::filesystem::path resources_ = std::filesystem::path(directory_.path()) / "share" / "quorrel";
  std::filesystem::path bin_ = std::filesystem::path(directory_.path()) / "bin";
  std::string savedPath_;
  std::promise<HelpOpenFailure> failure_;
};

TEST_F(DesktopOpenerTest, HandsThePageToXdgOpen) {
  const std::string opened = directory_ / "opened";
  // The script writes to a side file and renames it, so the loop below never sees the result half
  // written. It calls mv by its full path because PATH holds nothing but the test's own folder.
  installXdgOpen("printf '%s' \"$1\" > '" + opened + ".part' && /bin/mv '" + opened + ".part' '" + opened + "'");
  HelpRouter::desktopOpener(resources_.string())("support", HelpRouter::bookName);
  // Polls for up to 1000 times 10 ms, about ten seconds, since the script runs in a process of its
  // own.
  for (int wait = 0; wait < 1000 && !std::filesystem::exists(opened); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The page was handed over, so a further second without a failure report is taken as success.
  EXPECT_EQ(failureWithin(std::chrono::seconds(1)), std::nullopt);
  std::string argument;
  std::getline(std::ifstream(opened), argument);
  EXPECT_EQ(argument, "file://" + page());
}

TEST_F(DesktopOpenerTest, SaysWhyThePageDidNotOpenAndWhereItIs) {
  struct Case {
    std::optional<std::string> xdgOpen;  // none: not installed
    std::string anchor;
    std::string reason;
  };
  // The reason depends on the script's exit status: 3 and 4 give different texts. In the last row
  // the script would succeed, so the missing page itself has to be noticed.
  const std::vector<Case> cases{
      {std::nullopt, "support", "Nothing on this computer opens web pages: xdg-open (from xdg-utils) is not installed."},
      {"exit 3", "support", "No application on this computer is set up to open web pages."},
      {"exit 4", "support", "The application that opens web pages could not show the page."},
      {"exit 0", "missing-page", "The help page is not installed."},
  };
  for (const Case& each : cases) {
    // Without this the script of the row before would still be found; a row without a script
    // relies on the folder being empty.
    std::filesystem::remove(bin_ / "xdg-open");
    if (each.xdgOpen) {
      installXdgOpen(*each.xdgOpen);
    }
    // Each row needs a fresh promise, as the old one has already delivered its value and its
    // future.
    failure_ = {};
    HelpRouter::desktopOpener(resources_.string())(each.anchor, HelpRouter::bookName);
    const auto failure = failureWithin(std::chrono::seconds(10));
    ASSERT_TRUE(failure) << each.reason;
    EXPECT_EQ(failure->reason, each.reason);
    EXPECT_EQ(failure->anchor, each.anchor);
    // The path is reported even for the page that does not exist.
    EXPECT_EQ(failure->pagePath, (resources_ / "help" / (each.anchor + ".html")).string());
  }
}

// Menu titles are plain text but the page is HTML, so a title such as "Age & Size Analysis" has to
// be looked up with its ampersand written as an entity. Other characters pass through unchanged.
std::string htmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    escaped += c == '&' ? std::string("&amp;") : c == '<' ? std::string("&lt;") : std::string(1, c);
  }
  return escaped;
}

// Every topic the app asks for has its page in the build's help book, and the shortcuts page
// lists every key of the main menu under the item's own title.
TEST(HelpBook, HasAPageForEveryTopicAndEveryMenuKey) {
  const std::string resources = BundleInfo::main().resourceDirectory();
  for (const char* anchor : {"quorrel-help", "read-only-mode", "keyboard-shortcuts", "privacy", "privacy-policy",
                             "support", "memory-timeline", "local-restore-points", "storage-accounting",
                             "visualizations"}) {
    const auto path = HelpRouter::topicPath(anchor, HelpRouter::bookName, resources);
    // Stops the test at the first missing page, which also makes it fine to dereference the
    // shortcuts path below, as that topic is in this list.
    ASSERT_TRUE(path && std::filesystem::is_regular_file(*path)) << anchor << " has no page under " << resources;
  }
  std::ifstream file(*HelpRouter::topicPath("keyboard-shortcuts", HelpRouter::bookName, resources));
  const std::string shortcuts{std::istreambuf_iterator<char>(file), {}};
  for (const MainMenuSection& section : mainMenuModel({})) {
    for (const MainMenuItem& item : section.items) {
      if (!item.shortcut.empty()) {
        // The two cells are searched as one string, so a key listed beside another item's title
        // does not count.
        EXPECT_NE(shortcuts.find("<td>" + htmlEscaped(item.title) + "</td><td><kbd>" + item.shortcut + "</kbd></td>"),
                  std::string::npos)
            << section.title << " › " << item.title << " (" << item.shortcut << ") is not on the shortcuts page";
      }
    }
  }
}

}  // namespace
}  // namespace quorrel
