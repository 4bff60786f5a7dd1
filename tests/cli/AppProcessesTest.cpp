#include <gtest/gtest.h>

#include <filesystem>

#include "cli/AppProcesses.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(AppProcessesTest, FindsExactlyNamedExecutablesAscendingWhateverTheirFolder) {
  testing::TemporaryDirectory processRoot;
  const auto process = [&](const std::string& identifier, const std::string& executable) {
    std::filesystem::create_directory(processRoot / identifier);
    std::filesystem::create_symlink(executable, processRoot / identifier + "/exe");
  };
  process("912", "/opt/quorrel/bin/QuorrelApp");
  process("77", "/home/u/build/QuorrelApp (deleted)");  // replaced by an upgrade
  process("80", "/usr/bin/quorrel");
  process("81", "/usr/bin/quorrelapp");
  process("82", "/usr/bin/QuorrelApp2");
  process("83", "/usr/bin/XQuorrelApp");
  std::filesystem::create_directory(processRoot / "84");  // no readable executable (another user's)
  std::filesystem::create_directory(processRoot / "self");
  EXPECT_EQ(AppProcesses::find(processRoot.path()), (std::vector<std::int32_t>{77, 912}));
  EXPECT_TRUE(AppProcesses::find(processRoot / "missing").empty());
}

TEST(AppProcessesTest, MessageNamesNoneOneOrAllProcesses) {
  EXPECT_EQ(AppProcesses::unavailableMessage(std::nullopt),
            "Quorrel is not running: no Quorrel process is alive on this computer. Start Quorrel, then retry.");
  EXPECT_EQ(AppProcesses::unavailableMessage(std::vector<std::int32_t>{412}),
            "Cannot reach Quorrel's local CLI service. Quorrel is running (pid 412) but is not serving the bridge. "
            "Restart Quorrel, then retry.");
  EXPECT_EQ(AppProcesses::unavailableMessage(std::vector<std::int32_t>{7, 1200}),
            "Cannot reach Quorrel's local CLI service. 2 Quorrel processes are running (pids 7, 1200) and only one "
            "of them can own the bridge. Quit the extra instance, then restart Quorrel and retry.");
}

}  // namespace
}  // namespace quorrel
