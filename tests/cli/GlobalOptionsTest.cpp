/*
 * Checks the two GlobalOptions functions that remove an option from the command words in place and
 * return what it selected, leaving later repeats for the command itself.
 */
#include <gtest/gtest.h>

#include "cli/GlobalOptions.h"

namespace quorrel {
namespace {

// With no usable choice in the words, terminal decides: true gives text and false gives JSON. The
// left field holds the words expected to remain.
struct OutputCase {
  std::vector<std::string> words;
  bool terminal;
  bool json;
  std::vector<std::string> left;
};

TEST(GlobalOptionsTest, OutputModeTakesOnlyTheFirstChoiceAndLeavesTheRest) {
  // An unknown value such as yaml is removed with its option and the default applies, whereas a
  // trailing --output without a value stays in the list.
  const std::vector<OutputCase> cases{
      {{}, true, false, {}},
      {{}, false, true, {}},
      {{"health", "--json"}, true, true, {"health"}},
      {{"--json", "health", "--json"}, true, true, {"health", "--json"}},
      {{"--output", "text", "health"}, false, false, {"health"}},
      {{"health", "--output", "json"}, true, true, {"health"}},
      {{"--output", "yaml", "health"}, true, false, {"health"}},
      {{"--output", "yaml", "health"}, false, true, {"health"}},
      {{"health", "--output"}, false, true, {"health", "--output"}},
      // With --json present, --output is not looked at and stays.
      {{"--json", "health", "--output", "text"}, true, true, {"health", "--output", "text"}},
  };
  for (const auto& example : cases) {
    // Copied because the call edits the list, while the failure message prints the original words.
    auto words = example.words;
    EXPECT_EQ(GlobalOptions::takeOutputMode(words, example.terminal), example.json) << ::testing::PrintToString(example.words);
    EXPECT_EQ(words, example.left) << ::testing::PrintToString(example.words);
  }
}

TEST(GlobalOptionsTest, VerboseFlagTakesTheFirstOccurrenceAnywhere) {
  std::vector<std::string> words{"status", "--verbose", "--root", "/", "--verbose"};
  EXPECT_TRUE(GlobalOptions::takeVerboseFlag(words));
  EXPECT_EQ(words, (std::vector<std::string>{"status", "--root", "/", "--verbose"}));
  std::vector<std::string> plain{"health"};
  EXPECT_FALSE(GlobalOptions::takeVerboseFlag(plain));
}

}  // namespace
}  // namespace quorrel
