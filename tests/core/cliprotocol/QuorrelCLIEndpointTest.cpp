/*
 * Checks the pieces by which a client finds a local endpoint: reply timeouts, the choice of
 * folder, the descriptor's JSON and the file operations on disk. A folder is chosen first, then
 * prepareDirectory makes it, writeDescriptor puts the port and authorization in it, and
 * readDescriptor gets them back. The JSON decoder checks types and ranges, while the protocol
 * version and a usable port are checked on reading the file. File tests work in a temporary
 * directory with real modes, links and owners, since those decide whether a folder or descriptor
 * is accepted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"
#include "core/cliprotocol/QuorrelCLITransportPolicy.h"
#include "platform/json/JsonText.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using EndpointCode = QuorrelCLIEndpointError::Code;

QuorrelCLIEndpointDescriptor sampleDescriptor() {
  return {2, 49152, "9B2E6F0A-1C3D-4E5F-8A7B-6C5D4E3F2A1B",
          QuorrelCLIInstanceIdentity{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", 4242, 1'700'000'000.125}};
}

JsonResult<QuorrelCLIEndpointDescriptor> descriptorFromText(std::string_view text) {
  return QuorrelCLIEndpointDescriptor::fromJson(*parseJson(text));
}

// lstat looks at a link itself and not at its target. The mask keeps the permission, setuid,
// setgid and sticky bits and drops the file type, so the result compares directly with a value
// such as 0700.
mode_t permissionsOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The iterator skips the . and .. entries but counts hidden files, so a leftover temporary file
// raises the count whatever its name.
std::size_t entryCount(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(QuorrelCLIEndpoint, ReplyTimeoutsMatchCommandsExactly) {
  EXPECT_EQ(QuorrelCLITransportPolicy::replyTimeoutSeconds("query.execute"), 30);
  EXPECT_EQ(QuorrelCLITransportPolicy::replyTimeoutSeconds("viewer.diagnostics"), 125);
  EXPECT_EQ(QuorrelCLITransportPolicy::replyTimeoutSeconds("scan.abort"), 10);
  // Matching is exact: other case, a trailing space, an unlisted command and an empty one all get
  // the default of 5 seconds.
  for (const char* other : {"Query.Execute", "scan.abort ", "health", ""}) {
    EXPECT_EQ(QuorrelCLITransportPolicy::replyTimeoutSeconds(other), 5) << other;
  }
}

TEST(QuorrelCLIEndpoint, ServiceFolderIsPrivateToTheUserAndTheLockSitsBesideTheDescriptor) {
  XdgEnvironment environment{.dataHome = "/home/ana/.data", .stateHome = {}, .cacheHome = {}, .configHome = {}, .home = "/home/ana"};
  EXPECT_EQ(QuorrelCLIEndpoint::serviceDirectory("/run/user/1000", environment), "/run/user/1000/quorrel");
  // A relative runtime folder is ignored as if unset, which moves the choice to the data folder
  // and its capitalised name.
  EXPECT_EQ(QuorrelCLIEndpoint::serviceDirectory("relative/run", environment), "/home/ana/.data/Quorrel");
  EXPECT_EQ(QuorrelCLIEndpoint::serviceDirectory(std::nullopt, environment), "/home/ana/.data/Quorrel");
  EXPECT_EQ(QuorrelCLIEndpoint::serviceDirectory(std::nullopt, XdgEnvironment{}), std::nullopt);  // never /tmp
  // Without the variable (cron, sudo -u, ssh), the user's own runtime folder before the data folder.
  EXPECT_EQ(QuorrelCLIEndpoint::serviceDirectory(std::nullopt, environment, "/run/user/1000"), "/run/user/1000/quorrel");
  EXPECT_EQ(QuorrelCLIEndpoint::serviceDirectory("relative/run", environment, "/run/user/1000"), "/run/user/1000/quorrel");
  EXPECT_EQ(QuorrelCLIEndpoint::serviceDirectory("/run/user/7", environment, "/run/user/1000"), "/run/user/7/quorrel");

  EXPECT_EQ(QuorrelCLIEndpoint::descriptorPath("/x/Quorrel"), "/x/Quorrel/cli-v1.json");
  EXPECT_EQ(QuorrelCLIEndpoint::lockPath("/x/Quorrel/cli-v1.json"), "/x/Quorrel/cli-v1.lock");
  // The lock takes only its folder from the descriptor path; its file name is fixed and doesn't
  // follow the descriptor's.
  EXPECT_EQ(QuorrelCLIEndpoint::lockPath("/elsewhere/endpoint.json"), "/elsewhere/cli-v1.lock");
}

TEST(QuorrelCLIEndpoint, TheUserRuntimeFolderCountsOnlyWhenItIsTheUsersOwnFolder) {
  testing::TemporaryDirectory base;
  const uid_t user = ::geteuid();
  EXPECT_EQ(QuorrelCLIEndpoint::userRuntimeDirectory(user, base.path()), std::nullopt);  // none made
  ASSERT_EQ(::mkdir((base / std::to_string(user)).c_str(), 0700), 0);
  EXPECT_EQ(QuorrelCLIEndpoint::userRuntimeDirectory(user, base.path()), base / std::to_string(user));
  // A folder named for another user but owned by this one is not that user's.
  ASSERT_EQ(::mkdir((base / std::to_string(user + 1)).c_str(), 0700), 0);
  EXPECT_EQ(QuorrelCLIEndpoint::userRuntimeDirectory(user + 1, base.path()), std::nullopt);
  // Nor is a link, whoever it points to.
  const testing::TemporaryDirectory linked;
  // A second base is needed because the link has to carry the user's number, a name the real
  // folder already takes in the first. Its target was accepted above, so the link itself is the
  // reason for refusal.
  ASSERT_EQ(::symlink((base / std::to_string(user)).c_str(), (linked / std::to_string(user)).c_str()), 0);
  EXPECT_EQ(QuorrelCLIEndpoint::userRuntimeDirectory(user, linked.path()), std::nullopt);
}

TEST(QuorrelCLIEndpoint, DescriptorJsonRoundTripsAndDecodesTypesOnly) {
  const auto full = sampleDescriptor();
  EXPECT_EQ(QuorrelCLIEndpointDescriptor::fromJson(full.toJson()), full);
  auto bare = full;
  bare.instance.reset();
  EXPECT_EQ(bare.toJson().size(), 3u);
  EXPECT_EQ(descriptorFromText(R"({"version":2,"port":1,"authorization":"a","instance":null,"extra":[1]})"),
            (QuorrelCLIEndpointDescriptor{2, 1, "a", std::nullopt}));
  // Version 3 and port 0 have the right types, so decoding lets them through; readDescriptor is
  // what turns them down, as unsupportedProtocol.
  EXPECT_EQ(descriptorFromText(R"({"version":3,"port":0,"authorization":"a"})")->port, 0);

  // 65536 and 2147483648 are one past the largest unsigned 16-bit and signed 32-bit numbers. 2.0
  // is refused although it is whole, and an instance that is present must have its start time.
  for (const char* text : {R"({"version":2,"port":65536,"authorization":"a"})", R"({"version":2,"port":-1,"authorization":"a"})",
                           R"({"version":2,"port":"80","authorization":"a"})", R"({"version":2,"port":80})",
                           R"({"version":2.0,"port":80,"authorization":"a"})",
                           R"({"version":2,"port":80,"authorization":"a","instance":{"instanceID":"i","processID":2147483648,"startedAtUnixSeconds":1}})",
                           R"({"version":2,"port":80,"authorization":"a","instance":{"instanceID":"i","processID":1}})"}) {
    EXPECT_FALSE(descriptorFromText(text)) << text;
  }
  auto later = full;
  later.instance = QuorrelCLIInstanceIdentity{full.instance->instanceID, full.instance->processID, 1'700'000'000.126};
  EXPECT_NE(later, full);
}

TEST(QuorrelCLIEndpoint, InstanceIdentityNamesThisProcessWithAFreshUuid) {
  // Both calls get the same time, 1500 ms, which must come out as 1.5 seconds; the UUID of 32 hex
  // digits and 4 hyphens is then what sets the two apart.
  const auto first = QuorrelCLIInstanceIdentity::startingAt(Timestamp(std::chrono::milliseconds(1'500)));
  const auto second = QuorrelCLIInstanceIdentity::startingAt(Timestamp(std::chrono::milliseconds(1'500)));
  EXPECT_EQ(first.processID, ::getpid());
  EXPECT_EQ(first.startedAtUnixSeconds, 1.5);
  EXPECT_EQ(first.instanceID.size(), 36u);
  EXPECT_NE(first.instanceID, second.instanceID);
}

// Members are initialised in the order declared, and each path is built from the one before, so
// the order must stay. The folder isn't created here: a test calls prepareDirectory, or puts
// something else at that path, first.
class QuorrelCLIEndpointFilesTest : public ::testing::Test {
 protected:
  testing::TemporaryDirectory holder;
  std::string folder = holder / "Quorrel";
  std::string descriptorPath = QuorrelCLIEndpoint::descriptorPath(folder);

  void writeRaw(const std::string& text, mode_t mode = 0600) {
    // The stream is a temporary that closes at the end of this statement, so the text is written
    // out before the mode changes. The chmod is needed each time, since the umask shapes a new
    // file's mode and an existing file keeps its own.
    std::ofstream(descriptorPath) << text;
    ASSERT_EQ(::chmod(descriptorPath.c_str(), mode), 0);
  }
};

TEST_F(QuorrelCLIEndpointFilesTest, WritesAPrivateFolderAndFileAndReadsThemBack) {
  const mode_t previousMask = ::umask(0);  // the modes must not depend on the umask
  ASSERT_TRUE(QuorrelCLIEndpointFiles::prepareDirectory(folder));
  EXPECT_EQ(permissionsOf(folder), 0700u);
  ASSERT_TRUE(QuorrelCLIEndpointFiles::writeDescriptor(folder, sampleDescriptor()));
  ::umask(previousMask);
  EXPECT_EQ(permissionsOf(descriptorPath), 0600u);
  EXPECT_EQ(entryCount(folder), 1u);  // no temporary left behind
  EXPECT_EQ(QuorrelCLIEndpointFiles::readDescriptor(folder), sampleDescriptor());

  auto replacement = sampleDescriptor();
  replacement.port = 50000;
  ASSERT_TRUE(QuorrelCLIEndpointFiles::writeDescriptor(folder, replacement));
  EXPECT_EQ(QuorrelCLIEndpointFiles::readDescriptor(folder), replacement);
  // A missing folder gives directoryUnsafe; descriptorMissing is kept for a folder that is there
  // but holds no descriptor.
  EXPECT_EQ(QuorrelCLIEndpointFiles::readDescriptor(holder / "absent").error().code, EndpointCode::directoryUnsafe);
  EXPECT_TRUE(QuorrelCLIEndpointFiles::prepareDirectory(folder));  // already there
}

TEST_F(QuorrelCLIEndpointFilesTest, RefusesDescriptorsItCannotTrust) {
  ASSERT_TRUE(QuorrelCLIEndpointFiles::prepareDirectory(folder));
  EXPECT_EQ(QuorrelCLIEndpointFiles::readDescriptor(folder).error().code, EndpointCode::descriptorMissing);
  struct Case {
    std::string name;
    std::string text;
    mode_t mode;
    EndpointCode code;
  };
  // The first case has valid text, so its mode alone is at fault; the rest have mode 0600 and fail
  // on content. An unsupportedProtocol case must stay last, as the message check after the loop
  // reads the file it leaves.
  const Case cases[] = {
      {"others may read", R"({"version":2,"port":80,"authorization":"a"})", 0644, EndpointCode::descriptorUnsafe},
      {"not JSON", "{", 0600, EndpointCode::descriptorUnreadable},
      {"wrong type", R"({"version":2,"port":true,"authorization":"a"})", 0600, EndpointCode::descriptorUnreadable},
      {"too large", std::string(70'000, ' '), 0600, EndpointCode::descriptorUnreadable},
      {"version 3", R"({"version":3,"port":80,"authorization":"a"})", 0600, EndpointCode::unsupportedProtocol},
      {"port 0", R"({"version":2,"port":0,"authorization":"a"})", 0600, EndpointCode::unsupportedProtocol},
  };
  for (const auto& testCase : cases) {
    writeRaw(testCase.text, testCase.mode);
    const auto read = QuorrelCLIEndpointFiles::readDescriptor(folder);
    ASSERT_FALSE(read) << testCase.name;
    EXPECT_EQ(read.error().code, testCase.code) << testCase.name;
  }
  EXPECT_EQ(QuorrelCLIEndpointFiles::readDescriptor(folder).error().message,
            "Quorrel CLI endpoint uses an unsupported protocol version.");
}

TEST_F(QuorrelCLIEndpointFilesTest, ALinkOrFolderInPlaceOfTheDescriptorIsRefusedAndNothingIsWritten) {
  ASSERT_TRUE(QuorrelCLIEndpointFiles::prepareDirectory(folder));
  // The target is a valid descriptor with mode 0600, so only being reached through a link can make
  // it fail.
  const std::string planted = holder.writeFile("planted.json", R"({"version":2,"port":80,"authorization":"a"})");
  ASSERT_EQ(::chmod(planted.c_str(), 0600), 0);
  ASSERT_EQ(::symlink(planted.c_str(), descriptorPath.c_str()), 0);
  EXPECT_EQ(QuorrelCLIEndpointFiles::readDescriptor(folder).error().code, EndpointCode::descriptorUnsafe);
  EXPECT_EQ(QuorrelCLIEndpointFiles::writeDescriptor(folder, sampleDescriptor()).error().code, EndpointCode::descriptorUnsafe);
  EXPECT_TRUE(std::filesystem::is_symlink(descriptorPath));
  EXPECT_EQ(entryCount(folder), 1u);

  ASSERT_EQ(::unlink(descriptorPath.c_str()), 0);
  ASSERT_EQ(::mkdir(descriptorPath.c_str(), 0700), 0);
  EXPECT_EQ(QuorrelCLIEndpointFiles::readDescriptor(folder).error().code, EndpointCode::descriptorUnsafe);
  EXPECT_EQ(QuorrelCLIEndpointFiles::writeDescriptor(folder, sampleDescriptor()).error().code, EndpointCode::descriptorUnsafe);
  EXPECT_EQ(entryCount(folder), 1u);
}

TEST_F(QuorrelCLIEndpointFilesTest, RefusesAFolderThatIsALinkSharedOrSomeoneElses) {
  const std::string real = holder / "real";
  ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(real.c_str(), folder.c_str()), 0);
  EXPECT_EQ(QuorrelCLIEndpointFiles::prepareDirectory(folder).error().code, EndpointCode::directoryUnsafe);
  EXPECT_EQ(QuorrelCLIEndpointFiles::writeDescriptor(folder, sampleDescriptor()).error().code, EndpointCode::directoryUnsafe);
  EXPECT_EQ(QuorrelCLIEndpointFiles::readDescriptor(folder).error().code, EndpointCode::directoryUnsafe);
  EXPECT_EQ(entryCount(real), 0u);

  ASSERT_EQ(::chmod(real.c_str(), 0755), 0);
  EXPECT_EQ(QuorrelCLIEndpointFiles::writeDescriptor(real, sampleDescriptor()).error().code, EndpointCode::directoryUnsafe);
  EXPECT_EQ(entryCount(real), 0u);

  if (::geteuid() == 0) {  // only root can hand the folder to another user
    // The mode goes back to 0700 so that the owner is the only thing wrong; under any other user
    // this part is skipped.
    ASSERT_EQ(::chmod(real.c_str(), 0700), 0);
    ASSERT_EQ(::chown(real.c_str(), 1, 1), 0);
    EXPECT_EQ(QuorrelCLIEndpointFiles::prepareDirectory(real).error().code, EndpointCode::directoryUnsafe);
    EXPECT_EQ(QuorrelCLIEndpointFiles::writeDescriptor(real, sampleDescriptor()).error().code, EndpointCode::directoryUnsafe);
    EXPECT_EQ(entryCount(real), 0u);
  }
}

}  // namespace
}  // namespace quorrel
