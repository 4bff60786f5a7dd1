/*
 * Checks that the settle policy given to the walk makes the same decision as the full entry rules,
 * for each pairing of four rule sets with seven sample entries. The rules supply the expected
 * decision, so the test proves that both agree and not that a decision is right. Only whether a
 * policy needs the path is compared with a value written by hand.
 */
#include "core/scanner/ScannerEntryRules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quorrel {
namespace {

constexpr std::uint64_t kRootDevice = 7;

struct stat statOf(mode_t type, std::uint64_t device) {
  struct stat statBuffer {};
  statBuffer.st_mode = type | 0755;
  statBuffer.st_dev = device;
  statBuffer.st_ino = 42;
  return statBuffer;
}

// The policy the walk asks for every entry decides as settlement() does, whether it is the plain
// rule decided inline or a call into the rules.
TEST(ScannerEntryRules, PolicySettlesAsTheRulesDo) {
  // Only the set with a root device, no exclusions and no hook can be decided from the stat data
  // alone; the other three expect `readsPath` to be true.
  struct Rules {
    std::vector<ExclusionRules::Predicate> exclusions;
    std::optional<std::uint64_t> rootDevice;
    ScannerEntryRules::DeviceHook hook;
    bool readsPath;
  };
  const auto excludesCache = [](std::string_view path) { return path == "/root/cache"; };
  // Reports device 9 for a folder whose stat data says 7, so a policy that ignored the hook would
  // disagree with the rules.
  const auto hook = [](std::string_view path) -> std::optional<std::uint64_t> {
    return path == "/root/mount" ? 9 : kRootDevice;
  };
  const std::vector<Rules> cases = {
      {{}, kRootDevice, nullptr, false},
      {{excludesCache}, kRootDevice, nullptr, true},
      {{}, kRootDevice, hook, true},
      {{}, std::nullopt, nullptr, true},
  };
  const std::vector<std::pair<std::string_view, struct stat>> entries = {
      {"/root/dir", statOf(S_IFDIR, kRootDevice)},   {"/root/mount", statOf(S_IFDIR, kRootDevice)},
      {"/root/other", statOf(S_IFDIR, 3)},           {"/root/file", statOf(S_IFREG, kRootDevice)},
      {"/root/link", statOf(S_IFLNK, kRootDevice)},  {"/root/cache", statOf(S_IFDIR, kRootDevice)},
      {"/root/fifo", statOf(S_IFIFO, kRootDevice)},
  };
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Rules& c = cases[index];
    const auto rules = std::make_shared<const ScannerEntryRules>(
        std::make_shared<const ExclusionRules>(c.exclusions), c.rootDevice, c.hook);
    const EntrySettlePolicy policy = ScannerEntryRules::policy(rules);
    EXPECT_EQ(policy.readsPath(), c.readsPath) << "case " << index;
    for (const auto& [path, statBuffer] : entries) {
      EXPECT_EQ(policy(path, statBuffer), rules->settlement(path, statBuffer)) << "case " << index << ' ' << path;
    }
  }
}

}  // namespace
}  // namespace quorrel
