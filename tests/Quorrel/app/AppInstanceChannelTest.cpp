/*
 * Tests how one running app takes over the requests of later launches, from the text of a single
 * request line up to real Unix sockets in a temporary folder. A claim on the instance folder
 * yields either a listening socket, which a listener is started on, or a connection to the app
 * already listening there, which a request is forwarded over. Accepted requests reach the fixture
 * through its main queue, so a test must drain that queue before it looks at what was received.
 * The later tests feed the same path bad lines, another user id, idle connections and leftover
 * files.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Quorrel/app/AppInstanceChannel.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SystemClock.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::TemporaryDirectory;

constexpr auto kTestWait = std::chrono::seconds(10);

// The instance folder inside a fresh private folder, and what the running app received.
struct InstanceFixture {
  // Declared first because the initializer of the next member reads it, and members are
  // initialized in declaration order.
  TemporaryDirectory temporary;
  std::string directory = temporary / "quorrel";
  MainQueue mainQueue;
  std::vector<LaunchRequest> received;

  // The listener's callback captures this fixture, so the fixture must outlive the listener. Each
  // test declares the fixture first, and locals are destroyed in reverse order.
  std::unique_ptr<AppInstanceListener> listen(AppInstanceListener::Options options = {}) {
    auto claim = AppInstanceChannel::claim(directory);
    EXPECT_TRUE(claim) << (claim ? "" : claim.error().message);
    // The EXPECT above records a failure but does not stop, and ASSERT cannot be used in a
    // function that returns a value. Hence the explicit null return, which callers check with
    // ASSERT_TRUE.
    if (!claim) {
      return nullptr;
    }
    EXPECT_TRUE(claim->listening.isOpen());
    auto listener = AppInstanceListener::start(
        std::move(*claim), Clock::system(), mainQueue,
        [this](LaunchRequest request) { received.push_back(std::move(request)); }, options);
    EXPECT_TRUE(listener);
    return listener ? std::move(*listener) : nullptr;
  }

  std::string socketPath() const { return directory + "/app-v1.sock"; }

  // Sends raw bytes as a later launch would, and returns the app's whole answer.
  std::string exchangeRaw(const std::string& bytes) const {
    FileDescriptor connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath().c_str());
    EXPECT_EQ(::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    (void)::send(connection.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(connection.get(), SHUT_WR);
    // With the sending side shut down, the app sees the end of input right after the bytes, which
    // is how a line without its newline can be tested.
    std::string answer;
    char buffer[256];
    // A short answer can arrive in pieces, so this reads until the app closes the connection (0)
    // or an error occurs (-1). An empty result therefore means that no answer bytes came.
    for (ssize_t got; (got = ::recv(connection.get(), buffer, sizeof(buffer), 0)) > 0;) {
      answer.append(buffer, static_cast<std::size_t>(got));
    }
    return answer;
  }
};

TEST(LaunchRequestLine, RoundTripsPathsByteForByteAndRefusesBadLines) {
  LaunchRequest request;
  // The byte E9 on its own is not valid UTF-8, so this path shows that names are carried as raw
  // bytes and not as checked text.
  request.folders = {"/data/caf\xE9", "/home/me"};
  request.savedScans = {"/scans/a.json"};
  const auto line = encodeLaunchRequestLine(request);
  ASSERT_TRUE(line);
  ASSERT_TRUE(line->ends_with('\n'));
  // The encoder ends the line with a newline, while the decoder expects the text without it.
  EXPECT_EQ(decodeLaunchRequestLine(std::string_view(*line).substr(0, line->size() - 1)), request);

  using Code = LaunchRequestError::Code;
  // The third entry is refused because savedScans is absent. The last is exactly at the limit and
  // already counts as too long, and its blank content must be reported as tooLong, not malformed.
  const std::vector<std::pair<std::string, Code>> bad{
      {"garbage", Code::malformed},
      {"[]", Code::malformed},
      {R"({"folders": ["/a"]})", Code::malformed},
      {R"({"folders": ["relative"], "savedScans": []})", Code::malformed},
      {R"({"folders": [3], "savedScans": []})", Code::malformed},
      {std::string(kMaximumLaunchRequestLineBytes, ' '), Code::tooLong},
  };
  for (const auto& [text, code] : bad) {
    const auto decoded = decodeLaunchRequestLine(text);
    ASSERT_FALSE(decoded) << text.substr(0, 40);
    EXPECT_EQ(decoded.error().code, code) << text.substr(0, 40);
  }
  LaunchRequest huge;
  // 2,000 paths of 41 bytes make 82,000 bytes before any quotes or commas, enough for the encoder
  // to refuse the request by length.
  huge.folders.assign(2'000, "/" + std::string(40, 'x'));
  EXPECT_EQ(encodeLaunchRequestLine(huge).error().code, Code::tooLong);
}

TEST(LaunchRequestLine, ArgumentsSkipOptionsResolveRelativePathsAndSortFilesFromFolders) {
  const auto kind = [](const std::string& path) {
    return path.ends_with(".json") ? LaunchPathKind::file : LaunchPathKind::folder;
  };
  // "offscreen" must vanish together with "-platform", or it would turn up as the folder
  // /home/me/offscreen. "data" does survive after "--recovery-mode", so that option takes no
  // value. The empty argument is dropped too.
  const auto request =
      launchRequestFromArguments({"--recovery-mode", "data", "/scans/s.json", "", "-x", "-platform", "offscreen"},
                                 "/home/me", kind);
  EXPECT_EQ(request.folders, std::vector<std::string>{"/home/me/data"});
  EXPECT_EQ(request.savedScans, std::vector<std::string>{"/scans/s.json"});

  TemporaryDirectory temporary;
  EXPECT_EQ(launchPathKindOnDisk(temporary.writeFile("scan.json")), LaunchPathKind::file);
  EXPECT_EQ(launchPathKindOnDisk(temporary.path()), LaunchPathKind::folder);
  // A path that does not exist counts as a folder, not as an error.
  EXPECT_EQ(launchPathKindOnDisk(temporary / "missing"), LaunchPathKind::folder);
}

TEST(AppInstanceChannel, LaterLaunchHandsItsRequestToTheRunningApp) {
  InstanceFixture fixture;
  auto listener = fixture.listen();
  ASSERT_TRUE(listener);
  struct stat folder {};
  ASSERT_EQ(::stat(fixture.directory.c_str(), &folder), 0);
  // The mask strips the file type bits, leaving only the permissions: full access for the owner
  // and none for anyone else.
  EXPECT_EQ(folder.st_mode & 0777, 0700U);

  auto second = AppInstanceChannel::claim(fixture.directory);
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->runningInstance.isOpen());
  EXPECT_FALSE(second->listening.isOpen());
  LaunchRequest request;
  request.folders = {"/data"};
  const auto forwarded = AppInstanceChannel::forward(second->runningInstance, request);
  ASSERT_TRUE(forwarded) << forwarded.error().message;
  // A successful forward does not mean the callback has run. It runs from the main queue, so the
  // test drains that until the request shows up or the wait runs out.
  ASSERT_TRUE(fixture.mainQueue.drainUntil([&] { return !fixture.received.empty(); }, kTestWait));
  EXPECT_EQ(fixture.received.front(), request);

  listener->stop();
  EXPECT_NE(::access(fixture.socketPath().c_str(), F_OK), 0) << "a quit removes its socket";
}

TEST(AppInstanceChannel, GarbageAndOversizedLinesAreRefusedAndNothingReachesTheApp) {
  InstanceFixture fixture;
  auto listener = fixture.listen();
  ASSERT_TRUE(listener);
  EXPECT_EQ(fixture.exchangeRaw("not json\n"), "error launch_request_malformed\n");
  // This line has no newline either, yet it gets an answer: the length limit applies before the
  // line is complete.
  EXPECT_EQ(fixture.exchangeRaw(std::string(kMaximumLaunchRequestLineBytes + 10, 'a')),
            "error launch_request_too_long\n");
  EXPECT_EQ(fixture.exchangeRaw(R"({"folders":[],"savedScans":[]})"), "") << "no newline: closed unanswered";
  // A well-formed request afterwards still gets through.
  EXPECT_EQ(fixture.exchangeRaw("{\"folders\":[],\"savedScans\":[]}\n"), "ok\n");
  ASSERT_TRUE(fixture.mainQueue.drainUntil([&] { return !fixture.received.empty(); }, kTestWait));
  // Four exchanges were made, so a count of one shows that the three refused ones delivered
  // nothing.
  EXPECT_EQ(fixture.received.size(), 1U);
}

// Another user gets nothing on either end: the app answers no sender of another user, and a
// launch sends nothing to a listener of another user, replacing it as it would a dead socket.
TEST(AppInstanceChannel, AnotherUserOnEitherEndGetsNothing) {
  InstanceFixture fixture;
  AppInstanceListener::Options options;
  options.allowedUser = ::geteuid() + 1;  // so this process is the other user
  auto listener = fixture.listen(options);
  ASSERT_TRUE(listener);
  EXPECT_EQ(fixture.exchangeRaw("{\"folders\":[],\"savedScans\":[]}\n"), "");

  // The first listener is still alive here and runs as this user. Expecting a different user id
  // makes it the stranger, so the claim must yield a listening socket and no connection.
  auto claim = AppInstanceChannel::claim(fixture.directory, std::chrono::seconds(5), ::geteuid() + 1);
  ASSERT_TRUE(claim) << claim.error().message;
  EXPECT_TRUE(claim->listening.isOpen()) << "the stranger's socket is replaced";
  EXPECT_FALSE(claim->runningInstance.isOpen());
  // No request is expected, so there is no condition to wait for. A plain drain runs whatever was
  // queued before the check.
  fixture.mainQueue.drain();
  EXPECT_TRUE(fixture.received.empty());
}

// Connections of this user that never send a line must not turn later launches away.
TEST(AppInstanceChannel, IdleConnectionsNeverBlockALaunch) {
  InstanceFixture fixture;
  auto listener = fixture.listen();
  ASSERT_TRUE(listener);
  std::vector<FileDescriptor> idle;
  for (int index = 0; index < 12; ++index) {
    auto connection = AppInstanceChannel::claim(fixture.directory);
    ASSERT_TRUE(connection && connection->runningInstance.isOpen());
    // Moving the descriptor into the vector keeps the connection open past this iteration, so all
    // twelve are still pending during the launches below.
    idle.push_back(std::move(connection->runningInstance));
  }
  for (int launch = 0; launch < 3; ++launch) {
    auto later = AppInstanceChannel::claim(fixture.directory);
    ASSERT_TRUE(later && later->runningInstance.isOpen());
    LaunchRequest request;
    request.folders = {"/data/" + std::to_string(launch)};
    const auto forwarded = AppInstanceChannel::forward(later->runningInstance, request);
    EXPECT_TRUE(forwarded) << (forwarded ? "" : forwarded.error().message);
  }
  ASSERT_TRUE(fixture.mainQueue.drainUntil([&] { return fixture.received.size() == 3; }, kTestWait));
}

TEST(AppInstanceChannel, WhateverLiesAtADeadSocketsPathIsReplaced) {
  InstanceFixture fixture;
  {
    // An app that died: its socket file stays, with nobody listening.
    auto dead = AppInstanceChannel::claim(fixture.directory);
    ASSERT_TRUE(dead && dead->listening.isOpen());
  }
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> plant;
  };
  TemporaryDirectory elsewhere;
  const std::string target = elsewhere.writeFile("target", "keep");
  // The dead socket has to come first, since it uses the file left by the block above and plants
  // nothing.
  const std::vector<Case> cases{
      {"dead socket", [](const std::string&) {}},
      {"plain file", [](const std::string& path) { ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600)); }},
      {"symbolic link", [&](const std::string& path) { ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0); }},
  };
  for (const auto& entry : cases) {
    // Each earlier claim leaves a socket file at the path, which must be unlinked first: symlink
    // fails on an existing name, and open cannot turn a socket into a plain file.
    if (std::string(entry.name) != "dead socket") {
      ::unlink(fixture.socketPath().c_str());
      // A failed ASSERT inside plant leaves only the lambda, so the loop goes on, though the test
      // is still marked as failed.
      entry.plant(fixture.socketPath());
    }
    auto claim = AppInstanceChannel::claim(fixture.directory);
    ASSERT_TRUE(claim) << entry.name << ": " << claim.error().message;
    EXPECT_TRUE(claim->listening.isOpen()) << entry.name;
    struct stat atPath {};
    // lstat examines the entry itself, so a symbolic link left in place would fail the socket
    // check wherever it points.
    ASSERT_EQ(::lstat(fixture.socketPath().c_str(), &atPath), 0);
    EXPECT_TRUE(S_ISSOCK(atPath.st_mode)) << entry.name;
  }
  struct stat kept {};
  ASSERT_EQ(::stat(target.c_str(), &kept), 0);
  // The target was written with the four bytes of "keep", so a size of 4 shows it was neither
  // truncated nor extended through the link.
  EXPECT_EQ(kept.st_size, 4) << "a link's target is never touched";
}

}  // namespace
}  // namespace quorrel
