/*
 * Checks which paths a set of exclusion rules rejects and how it describes its rules to a reader.
 * Rule sets start from the built-in rules for a scan root, from an empty set or from bare
 * predicates, and can be extended with custom patterns. The tests then look at two sides that must
 * agree: the ordered descriptors, and the answers of `isExcluded` for sample paths. Two helpers
 * flatten the descriptors into string lists, so one comparison covers content, count and order.
 */
#include "core/scanner/ExclusionRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using Codes = std::set<std::string, std::less<>>;

// Keeps the order of the descriptors and any duplicates, so an expectation built on it also fails
// when rules are merely reordered.
std::vector<std::string> codesOf(const ExclusionRules& rules) {
  std::vector<std::string> codes;
  for (const ScanExclusionDescriptor& descriptor : rules.descriptors()) {
    codes.push_back(descriptor.code);
  }
  return codes;
}

std::vector<std::string> displayPatternsOf(const ExclusionRules& rules) {
  std::vector<std::string> patterns;
  for (const ScanExclusionDescriptor& descriptor : rules.descriptors()) {
    patterns.push_back(descriptor.displayPattern);
  }
  return patterns;
}

TEST(ExclusionRulesTest, BuiltInRulesDependOnTheScanRoot) {
  struct Case {
    std::string root;
    std::vector<std::string> codes;
  };
  // A rule is listed when its area lies below the root or contains it: "/Volumes" gets the two
  // Time Machine areas beneath it, "/private/var/vm/sub" the one it sits in. The data volume is an
  // exception, as it lies under "/System" yet gets no "system_volume". The last root shows that
  // dots are resolved first: "/tmp/../System/./x/.." becomes "/System".
  const std::vector<Case> cases{
      {"/",
       {"system_volume", "time_machine_local_snapshots", "time_machine_hidden_mount", "mobile_backups",
        "virtual_memory", "alternate_root_namespace", "nested_mounted_volumes"}},
      {"/System/Volumes/Data",
       {"time_machine_local_snapshots", "time_machine_hidden_mount", "mobile_backups", "virtual_memory",
        "nested_mounted_volumes"}},
      {"/Users/someone", {}},
      {"/home/someone", {}},
      {"/Volumes", {"time_machine_local_snapshots", "time_machine_hidden_mount"}},
      {"/private/var/vm/sub", {"virtual_memory"}},
      {"/System/Library", {"system_volume"}},
      {"/tmp/../System/./x/..", {"system_volume"}},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(codesOf(ExclusionRules::builtIn(testCase.root, {})), testCase.codes) << testCase.root;
  }
}

TEST(ExclusionRulesTest, BuiltInRulesForTheRootAreDescribedAsBuiltIn) {
  const ExclusionRules rules = ExclusionRules::builtIn("/", {});
  EXPECT_EQ(displayPatternsOf(rules),
            (std::vector<std::string>{"/System/**", "/Volumes/com.apple.TimeMachine.localsnapshots/**",
                                      "/Volumes/.timemachine/**", "/.MobileBackups/**", "/private/var/vm/**",
                                      "/.nofollow/**", "/Volumes/*"}));
  for (const ScanExclusionDescriptor& descriptor : rules.descriptors()) {
    EXPECT_EQ(descriptor.origin, ScanExclusionOrigin::builtIn);
  }
  EXPECT_EQ(rules.undescribedRuleCount(), 0);
}

TEST(ExclusionRulesTest, DataVolumeRulesCarryThePrefix) {
  const ExclusionRules rules = ExclusionRules::builtIn("/System/Volumes/Data", {});
  // Relies on rule order: the first rule is the one for local snapshots, the last the one for
  // mounted volumes.
  EXPECT_EQ(displayPatternsOf(rules).front(), "/System/Volumes/Data/Volumes/com.apple.TimeMachine.localsnapshots/**");
  EXPECT_EQ(displayPatternsOf(rules).back(), "/System/Volumes/Data/Volumes/*");
  EXPECT_TRUE(rules.isExcluded("/System/Volumes/Data/private/var/vm/swapfile0"));
  EXPECT_TRUE(rules.isExcluded("/System/Volumes/Data/Volumes/Backup"));
  // The directory holding the mount points stays in the scan; only what is directly or further
  // below it is dropped.
  EXPECT_FALSE(rules.isExcluded("/System/Volumes/Data/Volumes"));
  EXPECT_FALSE(rules.isExcluded("/System/Volumes/Data/Users"));
}

TEST(ExclusionRulesTest, BuiltInRulesMatchSubtreesAndMountedVolumes) {
  const ExclusionRules rules = ExclusionRules::builtIn("/", {});
  for (const char* path : {"/System", "/System/Library/x", "/Volumes/Backup", "/Volumes/Backup/a/b",
                           "/.nofollow/x", "/private/var/vm"}) {
    EXPECT_TRUE(rules.isExcluded(path)) << path;
  }
  // "/Systemic" and "/private/var/vmx" share a prefix with a rule but not a whole path component,
  // so a plain prefix comparison would wrongly drop them.
  for (const char* path : {"/", "/Volumes", "/Systemic", "/private/var/vmx", "/home/u", "/proc"}) {
    EXPECT_FALSE(rules.isExcluded(path)) << path;
  }
}

TEST(ExclusionRulesTest, DisabledCodesRemoveExactlyTheirRules) {
  const ExclusionRules dataRules = ExclusionRules::builtIn("/System/Volumes/Data", Codes{"time_machine_local_snapshots"});
  EXPECT_EQ(codesOf(dataRules), (std::vector<std::string>{"time_machine_hidden_mount", "mobile_backups",
                                                          "virtual_memory", "nested_mounted_volumes"}));

  // Two of the seven rules for "/" go and five stay in their order; a code that names no rule is
  // ignored.
  const ExclusionRules rootRules =
      ExclusionRules::builtIn("/", Codes{"system_volume", "nested_mounted_volumes", "unknown_code"});
  EXPECT_EQ(codesOf(rootRules), (std::vector<std::string>{"time_machine_local_snapshots", "time_machine_hidden_mount",
                                                          "mobile_backups", "virtual_memory",
                                                          "alternate_root_namespace"}));
  // Disabling must take away the matching too, not just the description. No remaining rule covers
  // these two paths.
  EXPECT_FALSE(rootRules.isExcluded("/System/Library"));
  EXPECT_FALSE(rootRules.isExcluded("/Volumes/Backup"));
}

TEST(ExclusionRulesTest, CustomPatternsMatchByKind) {
  struct Case {
    std::string pattern;
    std::vector<std::string> excluded;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases{
      {"/tmp/cache", {"/tmp/cache", "/tmp/cache/a"}, {"/tmp/cache2", "/tmp"}},
      {"*.log", {"/a/b/server.log", "/a/old.log"}, {"/a/log", "/a/logs/x"}},
      {"/Users/*/Downloads",
       {"/Users/other/Downloads", "/Users/other/Downloads/x"},
       {"/Users/other/Downloads2", "/Users/Downloads", "/Users/other"}},
      {"/data/*", {"/data", "/data/x", "/data/x/y"}, {"/database", "/"}},
      {"/a*/b", {"/a*/b/c"}, {"/ax/b"}},  // "*" inside a name is literal
      {"*/etc", {"/etc", "/etc/passwd"}, {"/usr/etc"}},
      {"relative/path", {}, {"/relative/path", "/x/relative/path"}},
  };
  for (const Case& testCase : cases) {
    const std::vector<std::string> patterns{testCase.pattern};
    // Starting from the empty set with one pattern at a time means no other rule can be
    // responsible for a match.
    const ExclusionRules rules = ExclusionRules::empty().custom(patterns);
    for (const std::string& path : testCase.excluded) {
      EXPECT_TRUE(rules.isExcluded(path)) << testCase.pattern << " should exclude " << path;
    }
    for (const std::string& path : testCase.kept) {
      EXPECT_FALSE(rules.isExcluded(path)) << testCase.pattern << " should keep " << path;
    }
  }
}

// What the settings show is what is excluded: blanks, doubled and trailing "/" are cleaned
// before matching, and bad input never crashes.
TEST(ExclusionRulesTest, CustomPatternsAreCleanedBeforeMatching) {
  // Ten inputs leave six rules: the four that are blank throughout vanish, and multi-byte UTF-8
  // blanks are trimmed like ASCII ones. "//" shrinks to "/" and not to nothing, so it survives as
  // a rule.
  const std::vector<std::string> patterns{
      "", "   ", "\n", "\xC2\xA0\t", "  /tmp//cache/  ", "/var/log//", "//", "relative", "a//b/*", "\xE3\x80\x80/opt/x\n"};
  const ExclusionRules rules = ExclusionRules::empty().custom(patterns);
  EXPECT_EQ(displayPatternsOf(rules),
            (std::vector<std::string>{"/tmp/cache", "/var/log", "/", "relative", "a/b/*", "/opt/x"}));
  for (const ScanExclusionDescriptor& descriptor : rules.descriptors()) {
    EXPECT_EQ(descriptor.code, "custom_pattern");
    EXPECT_EQ(descriptor.origin, ScanExclusionOrigin::custom);
  }

  // Uses a set of its own, so that no other pattern from the list above can answer for this one.
  const std::vector<std::string> cleaned{"  /tmp//cache/  "};
  const ExclusionRules cacheRule = ExclusionRules::empty().custom(cleaned);
  EXPECT_TRUE(cacheRule.isExcluded("/tmp/cache"));
  EXPECT_TRUE(cacheRule.isExcluded("/tmp/cache/a"));
  EXPECT_FALSE(cacheRule.isExcluded("/tmp/cache2"));
}

TEST(ExclusionRulesTest, HomePatternsExpandToTheHomeDirectory) {
  const char* previousHome = std::getenv("HOME");
  // Copied before `setenv`, which may invalidate the pointer that `getenv` returned; afterwards
  // that pointer is only compared with null.
  const std::string savedHome = previousHome != nullptr ? previousHome : "";
  setenv("HOME", "/home/someone", 1);
  const std::vector<std::string> patterns{"~/.cache/*"};
  const ExclusionRules rules = ExclusionRules::empty().custom(patterns);
  // HOME is put back before any expectation runs, so the checks below pass only if "~" was
  // expanded while the rules were being built. A variable that was unset is removed again instead
  // of being left empty.
  if (previousHome != nullptr) {
    setenv("HOME", savedHome.c_str(), 1);
  } else {
    unsetenv("HOME");
  }

  EXPECT_EQ(displayPatternsOf(rules), std::vector<std::string>{"/home/someone/.cache/*"});
  EXPECT_TRUE(rules.isExcluded("/home/someone/.cache"));
  EXPECT_TRUE(rules.isExcluded("/home/someone/.cache/thumbnails/x.png"));
  EXPECT_FALSE(rules.isExcluded("/home/someone/.cached"));
}

TEST(ExclusionRulesTest, CustomRulesFollowTheBuiltInOnes) {
  const std::vector<std::string> patterns{"*.tmp"};
  const ExclusionRules rules = ExclusionRules::builtIn("/Volumes", {}).custom(patterns);
  EXPECT_EQ(codesOf(rules), (std::vector<std::string>{"time_machine_local_snapshots", "time_machine_hidden_mount",
                                                      "custom_pattern"}));
  // With "/Volumes" as the root there is no mounted-volumes rule, so only the custom "*.tmp" can
  // exclude this path.
  EXPECT_TRUE(rules.isExcluded("/Volumes/x/a.tmp"));
}

TEST(ExclusionRulesTest, UndescribedRulesExcludeAndAreCounted) {
  ExclusionRules rules({[](std::string_view path) { return path == "/a"; },
                        [](std::string_view) { return false; }, [](std::string_view) { return false; }});
  // Counts the rules that have no descriptor, whether or not they ever match: two of these three
  // reject nothing.
  EXPECT_EQ(rules.undescribedRuleCount(), 3);
  EXPECT_TRUE(rules.isExcluded("/a"));
  EXPECT_FALSE(rules.isExcluded("/b"));

  rules.append([](std::string_view path) { return path == "/b"; },
               ScanExclusionDescriptor{"custom_pattern", ScanExclusionOrigin::custom, "/b"});
  // The appended rule brings a descriptor, so the count stays at 3 while its predicate takes
  // effect.
  EXPECT_EQ(rules.undescribedRuleCount(), 3);
  EXPECT_TRUE(rules.isExcluded("/b"));

  EXPECT_FALSE(ExclusionRules::empty().isExcluded("/"));
  EXPECT_EQ(ExclusionRules::empty().undescribedRuleCount(), 0);
}

}  // namespace
}  // namespace quorrel
