#include "Quorrel/app/HelpRouter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quorrel {
namespace {

TEST(HelpRouter, EveryRequestGoesThroughTheOneReplaceableOperation) {
  std::vector<std::pair<std::string, std::string>> opened;
  HelpRouter::setOpener([&](std::string_view anchor, std::string_view book) { opened.emplace_back(anchor, book); });
  HelpRouter::openAnchor("read-only-mode");
  HelpRouter::openAnchor("privacy", "other.help");
  HelpRouter::setOpener([](std::string_view, std::string_view) {});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], (std::pair<std::string, std::string>{"read-only-mode", "ca.norrick.Quorrel.help"}));
  EXPECT_EQ(opened[1], (std::pair<std::string, std::string>{"privacy", "other.help"}));
}

TEST(HelpRouter, TopicsAreAnchorsOfTheBooksLocalPage) {
  EXPECT_EQ(HelpRouter::topicURL("keyboard-shortcuts", HelpRouter::bookName, "/usr/share/quorrel"),
            "file:///usr/share/quorrel/help/ca.norrick.Quorrel.help/index.html#keyboard-shortcuts");
  EXPECT_EQ(HelpRouter::topicURL("privacy", "book", "/opt/my apps/share/quorrel"),
            "file:///opt/my%20apps/share/quorrel/help/book/index.html#privacy");
}

TEST(HelpRouter, RefusesNamesThatCouldChangeWhatIsOpened) {
  for (auto [anchor, book] : {std::pair{"a b", "book"}, std::pair{"x#y", "book"}, std::pair{"", "book"},
                              std::pair{"ok", "../../etc"}, std::pair{"ok", ".."}, std::pair{"ok", "a/b"}}) {
    EXPECT_EQ(HelpRouter::topicURL(anchor, book, "/usr/share/quorrel"), std::nullopt) << anchor << " " << book;
  }
}

}  // namespace
}  // namespace quorrel
