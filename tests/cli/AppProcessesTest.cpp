/*
 * Tests how running app processes are found and how the result is put into words for the user. A
 * temporary folder imitates the process table, so the search reads ordinary files and links that
 * each test lays out. The first test matches executables by name, the second narrows them by user
 * and runtime folder, and the last checks the message for each kind of result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/AppProcesses.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::string_literals;

// A stand-in for /proc: each process a folder with its executable link and, when given, its
// status (the user it runs as) and its environment.
class ProcessTable {
 public:
  // The defaults describe a process of user 1000 with a runtime folder. Passing nullopt leaves the
  // status or environ file out altogether, which stands for one that cannot be read.
  void add(const std::string& identifier, const std::string& executable, std::optional<uid_t> user = 1000,
           std::optional<std::string> environment = "XDG_RUNTIME_DIR=/run/user/1000") {
    std::filesystem::create_directory(root_ / identifier);
    // The link's target need not exist: a symlink can dangle, and its text is what names the
    // executable. The suffix is added after the join, since / binds tighter than +.
    std::filesystem::create_symlink(executable, root_ / identifier + "/exe");
    if (user) {
      const std::string id = std::to_string(*user);
      // The Uid line carries four ids, as in the real file, here all the same.
      root_.writeFile(identifier + "/status", "Name:\tQuorrelApp\nUmask:\t0022\nUid:\t" + id + "\t" + id + "\t" + id +
                                                  "\t" + id + "\nGid:\t100\t100\t100\t100\n");
    }
    // Entries in environ are separated by NUL bytes. The s suffix keeps those bytes, where a plain
    // literal would end at the first. The given variable sits between two others, so it must be
    // found in the middle of the block.
    if (environment) root_.writeFile(identifier + "/environ", "LANG=C\0"s + *environment + "\0PATH=/usr/bin\0"s);
  }
  const std::string& path() const { return root_.path(); }

 private:
  testing::TemporaryDirectory root_;
};

TEST(AppProcessesTest, FindsExactlyNamedExecutablesAscendingWhateverTheirFolder) {
  ProcessTable processes;
  processes.add("912", "/opt/quorrel/bin/QuorrelApp");
  // Linux adds " (deleted)" to the link of a running program whose file was removed; the name
  // before it still counts.
  processes.add("77", "/home/u/build/QuorrelApp (deleted)");  // replaced by an upgrade
  processes.add("80", "/usr/bin/quorrel");
  // This and the next two differ by case, by a suffix and by a prefix, so a loose comparison would
  // let them in.
  processes.add("81", "/usr/bin/quorrelapp");
  processes.add("82", "/usr/bin/QuorrelApp2");
  processes.add("83", "/usr/bin/XQuorrelApp");
  std::filesystem::create_directory(processes.path() + "/84");  // no readable executable (another user's)
  std::filesystem::create_directory(processes.path() + "/self");
  const AppProcesses::EndpointOwner owner{1000, "/run/user/1000/quorrel", std::nullopt};
  EXPECT_EQ(AppProcesses::find(owner, processes.path()), (std::vector<std::int32_t>{77, 912}));
  // A process table that does not exist yields an empty list.
  EXPECT_TRUE(AppProcesses::find(owner, processes.path() + "/missing").empty());
}

TEST(AppProcessesTest, CountsOnlyThisUsersAppsThatCouldOwnTheSameEndpoint) {
  ProcessTable processes;
  processes.add("10", "/usr/bin/QuorrelApp");
  processes.add("11", "/usr/bin/QuorrelApp", 1000, "XDG_RUNTIME_DIR=/run/user/1000//");  // the same folder
  processes.add("12", "/usr/bin/QuorrelApp", 1001);                                       // another user's
  processes.add("13", "/usr/bin/QuorrelApp", 1000, "XDG_RUNTIME_DIR=/tmp/sandbox");      // another session
  processes.add("14", "/usr/bin/QuorrelApp", 1000, std::nullopt);                         // environment unreadable
  processes.add("15", "/usr/bin/QuorrelApp", std::nullopt);                               // user unknown
  processes.add("16", "/usr/bin/QuorrelApp", 1000, "HOME=/home/u");                       // no runtime folder
  processes.add("17", "/usr/bin/QuorrelApp", 1000, "XDG_RUNTIME_DIR=\0HOME=/home/u"s);    // empty means unset
  // Process 14 counts because its environment cannot rule it out, while 15 is left out because its
  // user is unknown. Process 11 matches despite its extra slashes.
  EXPECT_EQ(AppProcesses::find({1000, "/run/user/1000/quorrel", std::nullopt}, processes.path()),
            (std::vector<std::int32_t>{10, 11, 14}));
  // With an endpoint outside any runtime folder, 16 and 17 match and 10 and 11 no longer do.
  // Process 14 counts here too.
  EXPECT_EQ(AppProcesses::find({1000, "/home/u/.local/share/Quorrel", std::nullopt}, processes.path()),
            (std::vector<std::int32_t>{14, 16, 17}));
  // Where the user has a runtime folder, an app started without the variable chose it too.
  EXPECT_EQ(AppProcesses::find({1000, "/run/user/1000/quorrel", "/run/user/1000"}, processes.path()),
            (std::vector<std::int32_t>{10, 11, 14, 16, 17}));
}

// The argument picks the wording: nullopt says the app is not running, one pid asks for a restart,
// and several are counted and listed.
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
