/*
 * Checks the help text chosen for a list of command words, the general usage text, and the version
 * information read from bundle keys. The usage text also serves as input: one test extracts the
 * command words from it and asks for help on each, so a command added to the usage without its own
 * help entry fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ranges>

#include "cli/HelpText.h"
#include "cli/VersionInfo.h"

namespace quorrel {
namespace {

// Returns a marker instead of an empty string when there is no help, so a table row can expect
// that outcome. For text without a newline, find gives npos and substr returns all of it.
std::string firstLineOfHelp(std::vector<std::string> words) {
  const auto text = HelpText::forCommand(words);
  return text ? text->substr(0, text->find('\n')) : "<none>";
}

TEST(HelpTextTest, LongestMatchingEntryIsChosen) {
  // The help flag may stand anywhere, and words beyond the matched entry are ignored: "viewer open
  // / -h" picks the "viewer open" entry, while "viewer -h" picks the shorter one. A flag without a
  // command, a command without a flag, and a miscased command give no help.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"status", "--root", "/", "--help"}, "Usage: quorrel status [--root ROOT] [--watch SECONDS] [--diagnostics]"},
      {{"scan", "start", "/", "-h"}, "Usage: quorrel scan start ROOT [--watch] [--no-open]"},
      {{"-h", "scan"}, "Usage: quorrel scan start|abort ROOT [options]"},
      {{"updates", "-h"}, "Usage: quorrel updates status"},
      {{"analytics", "inspect", "--help"}, "Usage: quorrel analytics inspect [--state pending|sent|all] [--limit N]"},
      {{"version", "--help"}, "Usage: quorrel version | quorrel --version"},
      {{"viewer", "-h"}, "Usage: quorrel viewer open ROOT | quorrel viewer diagnostics ROOT [options]"},
      {{"viewer", "open", "/", "-h"}, "Usage: quorrel viewer open ROOT"},
      {{"-h", "--help"}, "<none>"},
      {{"health"}, "<none>"},
      {{"Health", "--help"}, "<none>"},
  };
  for (const auto& [words, expected] : cases) {
    EXPECT_EQ(firstLineOfHelp(words), expected) << ::testing::PrintToString(words);
  }
}

// Every command word the usage text lists, and the tool's own words, has help of its own that
// begins with its usage.
TEST(HelpTextTest, EveryCommandTheUsageListsAnswersHelp) {
  std::vector<std::string> commands{"help", "schema"};
  std::string_view rest = HelpText::usage();
  rest = rest.substr(0, rest.find("\n\n`"));  // the two command lists, before the prose
  // The step removes the line and its newline. The min covers a last line with no newline, where
  // end + 1 would exceed what remains. Since end lives outside the body, the step also works after
  // continue.
  for (std::size_t end = 0; !rest.empty(); rest.remove_prefix(std::min(end + 1, rest.size()))) {
    end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    // Command lines are indented by two spaces; headings and blank lines are skipped.
    if (!line.starts_with("  ")) continue;
    // A command without arguments has no further space, so find gives npos and the oversized
    // length is clamped to the end of the line.
    const std::string_view first = line.substr(2, line.find(' ', 2) - 2);  // "query|find" names two
    for (const auto word : std::views::split(first, '|')) {
      const std::string command(word.begin(), word.end());
      // Several lines can share a first word, as "scan start" does with other scan commands, so
      // each word is kept once.
      if (std::ranges::find(commands, command) == commands.end()) commands.push_back(command);
    }
  }
  EXPECT_EQ(commands.size(), 19u);  // every command word the tool knows
  for (const auto& command : commands) {
    for (const char* help : {"--help", "-h"}) {
      EXPECT_TRUE(firstLineOfHelp({command, help}).starts_with("Usage: quorrel " + command)) << command << " " << help;
    }
  }
}

TEST(HelpTextTest, EntryLayoutWithAndWithoutOptions) {
  // An entry without options leaves out the Options heading altogether and goes straight from
  // usage to example.
  EXPECT_EQ(HelpText::forCommand({"updates", "status", "--help"}),
            "Usage: quorrel updates status\n\nExample:\n  quorrel updates status --json");
  EXPECT_EQ(HelpText::forCommand({"duplicates", "status", "-h"}),
            "Usage: quorrel duplicates status --root ROOT\n\nOptions:\n"
            "  --root ROOT   exact root with a running or completed duplicate analysis\n\nExample:\n"
            "  quorrel duplicates status --root \"$HOME/Projects\" --json");
}

TEST(HelpTextTest, UsageTextFramesTheCommandLists) {
  const std::string_view usage = HelpText::usage();
  EXPECT_TRUE(usage.starts_with("Usage: quorrel <command> [options]\n\nRead-only commands:\n  version\n"));
  EXPECT_NE(usage.find("\n\nActions (operate on the running GUI app):\n  scan start ROOT [--watch] [--no-open]\n"),
            std::string_view::npos);
  EXPECT_TRUE(usage.ends_with("\n\nExamples:\n"
                              "  quorrel query --root / --file large-files.json --limit 200 --files-only --json\n"
                              "  cat large-files.json | quorrel find --root / --stdin --json"));
}

TEST(VersionInfoTest, MissingOrNonTextKeysReadDev) {
  EXPECT_EQ(QuorrelVersionInfo::from(BundleInfo(nlohmann::json::object())), (QuorrelVersionInfo{"dev", "dev"}));
  // The build is the number 310, not text, so it reads as "dev" while the valid version beside it
  // is kept.
  const BundleInfo partial(nlohmann::json{{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", 310}});
  EXPECT_EQ(QuorrelVersionInfo::from(partial), (QuorrelVersionInfo{"2.1", "dev"}));
  const BundleInfo full(nlohmann::json{{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "310"}});
  EXPECT_EQ(QuorrelVersionInfo::from(full).line(), "Quorrel 2.1 (310)");
}

TEST(VersionInfoTest, JsonIsCompactSortedWithEscapedSlashes) {
  EXPECT_EQ((QuorrelVersionInfo{"dev", "dev"}).json(), R"({"appBuild":"dev","appVersion":"dev"})");
  EXPECT_EQ((QuorrelVersionInfo{"1.0/beta", "7"}).json(), R"({"appBuild":"7","appVersion":"1.0\/beta"})");
  // A lone 0xff byte is not valid UTF-8 and cannot be written as JSON, so the result is an empty
  // object.
  EXPECT_EQ((QuorrelVersionInfo{"\xff", "7"}).json(), "{}");
}

}  // namespace
}  // namespace quorrel
