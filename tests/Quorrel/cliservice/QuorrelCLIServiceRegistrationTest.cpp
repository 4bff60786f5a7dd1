/*
 * Runs whole services on one folder and checks who owns the endpoint: one instance holds the lock
 * file, listens and publishes a descriptor with its port and secret, while another defers. start()
 * begins supervision, and supervise() runs a further pass that verifies or repairs the descriptor,
 * restarts the listener or takes over a lock that was given up. Work finishes on the main queue,
 * so tests drain it until the expected state shows. Services of one test report to the same list
 * of events.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "Quorrel/cliservice/FileLockCLIServiceOwnership.h"
#include "tests/Quorrel/cliservice/CLIServiceFixture.h"
#include "tests/core/scanner/ChildProcess.h"

namespace quorrel {
namespace {

using Registrar = QuorrelCLIServiceRegistrar;
using SupervisionOutcome = Registrar::SupervisionOutcome;
using Entry = testing::RecordedServiceEvents::Entry;
using testing::RawClient;
using testing::decodeReply;

std::string fileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Differs from a real service by its fixed ID and start time; the process ID is the caller's
// choice because it comes back as the code of a reclaim event.
QuorrelCLIInstanceIdentity otherInstance(std::int32_t processID) {
  return {"99999999-8888-4777-8666-555555555555", processID, 1'600'000'000.25};
}

class QuorrelCLIServiceRegistrationTest : public testing::CLIServiceFixture {};

TEST_F(QuorrelCLIServiceRegistrationTest, FirstStartPublishesAPrivateEndpointThatAnswers) {
  auto service = makeService();
  startOwner(service);

  EXPECT_EQ(permissions(directory), 0700u);
  EXPECT_EQ(permissions(lockPath()), 0600u);
  EXPECT_EQ(fileText(lockPath()), std::to_string(::getpid()) + "\n");
  EXPECT_EQ(permissions(descriptorPath()), 0600u);
  const auto descriptor = descriptorOnDisk();
  ASSERT_TRUE(descriptor.has_value());
  EXPECT_EQ(*descriptor, (QuorrelCLIEndpointDescriptor{2, *service->listenerPort(), service->authorization(),
                                                       service->instance()}));
  EXPECT_EQ(service->authorization().size(), 36u);
  EXPECT_EQ(events->entries(), (std::vector<Entry>{{DiagnosticsEvent::cliServiceOwnershipAcquired, ::getpid(), false}}));
  EXPECT_EQ(service->registrar().lastSupervisionOutcome(), SupervisionOutcome::acquiredOwnership);

  // Uses nothing but what was read from disk, as a client in another process would, to show that
  // the descriptor is enough to connect and prove the secret.
  RawClient client(descriptor->port);
  const QuorrelCLIRequest sent = testing::proven(testing::request("health"), descriptor->authorization, descriptor->port);
  client.send(testing::requestLine(sent));
  const auto received = client.readToEnd();
  ASSERT_TRUE(received.has_value());
  const auto reply = decodeReply(*received);
  ASSERT_TRUE(reply.has_value()) << *received;
  EXPECT_TRUE(reply->ok);
  EXPECT_TRUE(testing::provesNonce(*reply, sent, descriptor->authorization, descriptor->port));
  EXPECT_EQ(reply->instance, service->instance());

  service->start();  // already supervising: nothing happens
  supervise();
  // A pass that finds everything in order reports no event, so the list keeps its one entry.
  EXPECT_EQ(service->registrar().lastSupervisionOutcome(), SupervisionOutcome::descriptorVerified);
  EXPECT_EQ(events->entries().size(), 1u);
}

TEST_F(QuorrelCLIServiceRegistrationTest, ASecondInstanceDefersOnceAndTakesOverWhenTheOwnerStops) {
  auto owner = makeService();
  startOwner(owner);
  // Both services live in this process, so the lock has to conflict within one process, which a
  // classic POSIX record lock alone would not do.
  auto waiting = makeService(QuorrelCLIInstanceIdentity::startingAt(std::chrono::system_clock::now()));
  waiting->start();
  ASSERT_TRUE(drainUntil([&] { return waiting->registrar().state() == Registrar::State(Registrar::Deferred{owner->instance()}); }));
  EXPECT_FALSE(waiting->listenerPort().has_value());

  // Two more passes must not repeat the deferral: it is reported on the change, not each period.
  supervise();
  supervise();
  EXPECT_EQ(events->of(DiagnosticsEvent::cliServiceOwnershipDeferred),
            (std::vector<Entry>{{DiagnosticsEvent::cliServiceOwnershipDeferred, ::getpid(), false}}));
  EXPECT_TRUE(namesInstance(owner));

  owner->stop();
  bool stopped = false;
  owner->registrar().stop([&stopped] { stopped = true; });
  ASSERT_TRUE(drainUntil([&stopped] { return stopped; }));
  EXPECT_FALSE(descriptorOnDisk().has_value()) << "the owner removes its descriptor on the way out";

  // The takeover comes with a later pass of the waiting instance. That makes two acquired events,
  // the first owner's and this one's.
  supervise();
  ASSERT_TRUE(drainUntil([&] { return isOwningWithPort(waiting) && namesInstance(waiting); }));
  EXPECT_EQ(events->of(DiagnosticsEvent::cliServiceOwnershipAcquired).size(), 2u);
}

TEST_F(QuorrelCLIServiceRegistrationTest, SupervisionRepairsAMissingForeignOrStrayDescriptor) {
  auto service = makeService();
  startOwner(service);
  const std::string outside = home.writeFile("elsewhere.json", "not ours");
  const QuorrelCLIEndpointDescriptor foreign{2, 1234, "OTHER-SECRET", otherInstance(4242)};
  struct Case {
    const char* name;
    std::function<void()> damage;
    // The process ID named by the descriptor that was replaced: 4242 for the foreign one, this
    // process for the wrong port. It is 0 when there was no descriptor or it was not accepted, as
    // for the link and the file with mode 0644, even though the contents of the latter are right.
    std::int64_t reclaimedCode;
  };
  const Case cases[] = {
      {"deleted", [&] { ::unlink(descriptorPath().c_str()); }, 0},
      {"naming another instance", [&] { ASSERT_TRUE(QuorrelCLIEndpointFiles::writeDescriptor(directory, foreign)); }, 4242},
      {"naming this instance on another port",
       [&] {
         // Just the port is wrong. Adding 1 makes an int, which the braces would not narrow
         // without the cast.
         ASSERT_TRUE(QuorrelCLIEndpointFiles::writeDescriptor(
             directory, {2, static_cast<std::uint16_t>(*service->listenerPort() + 1), service->authorization(),
                         service->instance()}));
       },
       static_cast<std::int64_t>(::getpid())},
      {"replaced by a link",
       [&] {
         ::unlink(descriptorPath().c_str());
         ASSERT_EQ(::symlink(outside.c_str(), descriptorPath().c_str()), 0);
       },
       0},
      {"readable by others", [&] { ASSERT_EQ(::chmod(descriptorPath().c_str(), 0644), 0); }, 0},
  };
  for (const Case& testCase : cases) {
    testCase.damage();
    // Taken after the damage and before the pass, so the one extra entry checked below belongs to
    // the repair.
    const std::size_t before = events->entries().size();
    supervise();
    EXPECT_EQ(service->registrar().lastSupervisionOutcome(), SupervisionOutcome::descriptorReclaimed) << testCase.name;
    EXPECT_TRUE(namesInstance(service)) << testCase.name;
    EXPECT_EQ(permissions(descriptorPath()), 0600u) << testCase.name;
    const auto entries = events->entries();
    ASSERT_EQ(entries.size(), before + 1) << testCase.name;
    EXPECT_EQ(entries.back(), (Entry{DiagnosticsEvent::cliServiceRegistrationReclaimed, testCase.reclaimedCode, false}))
        << testCase.name;
  }
  EXPECT_EQ(fileText(outside), "not ours") << "a link is replaced, never followed";
}

TEST_F(QuorrelCLIServiceRegistrationTest, SupervisionRestartsAFailedListenerAndPublishesItsPort) {
  auto service = makeService();
  startOwner(service);
  // Reported by hand, as after a failed accept. The service turns unhealthy at once, but the
  // restart waits for the next pass.
  service->listenerDidFail(FileError::fromErrno(EIO, "accept connections on", "::1"));
  EXPECT_FALSE(service->isListenerHealthy());

  supervise();
  EXPECT_EQ(service->registrar().lastSupervisionOutcome(), SupervisionOutcome::listenerRestarted);
  ASSERT_TRUE(drainUntil([&] { return isOwningWithPort(service) && namesInstance(service); }));
  EXPECT_TRUE(service->isListenerHealthy());
  EXPECT_EQ(events->of(DiagnosticsEvent::cliServiceListenerRestarted),
            (std::vector<Entry>{{DiagnosticsEvent::cliServiceListenerRestarted, ::getpid(), false}}));
  EXPECT_EQ(events->of(DiagnosticsEvent::cliServiceStartFailed),
            (std::vector<Entry>{{DiagnosticsEvent::cliServiceStartFailed, EIO, true}}));

  RawClient client(*service->listenerPort());
  client.send(testing::requestLine(
      testing::proven(testing::request("health"), service->authorization(), *service->listenerPort())));
  const auto received = client.readToEnd();
  ASSERT_TRUE(received.has_value());
  EXPECT_TRUE(decodeReply(*received).has_value()) << "the secret outlives the restart";
}

TEST_F(QuorrelCLIServiceRegistrationTest, ALockPathOccupiedByAFolderKeepsTheInstanceIdleAndSaysSoEachPeriod) {
  // Made by hand with 0700, a mode the service accepts, so that the folder in the lock's place is
  // the sole obstacle.
  ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(lockPath().c_str(), 0700), 0);
  auto service = makeService();
  service->start();
  // EISDIR comes from opening a folder as the lock file. Unlike a deferral, it is reported by
  // start and again by the next pass, two entries in all, as the instance keeps trying.
  const Entry unavailable{DiagnosticsEvent::cliServiceOwnershipUnavailable, EISDIR, false};
  ASSERT_TRUE(drainUntil([&] { return !events->entries().empty(); }));
  supervise();
  EXPECT_EQ(events->entries(), (std::vector<Entry>{unavailable, unavailable}));
  EXPECT_EQ(service->registrar().state(), Registrar::State(Registrar::Idle{}));
  EXPECT_FALSE(service->listenerPort().has_value());
  EXPECT_FALSE(descriptorOnDisk().has_value());
}

TEST_F(QuorrelCLIServiceRegistrationTest, RefusesAServiceFolderOthersMayEnter) {
  ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
  // chmod ignores the umask, mkdir does not: under a umask of 077, mkdir with 0755 would give 0700
  // and leave nothing to refuse.
  ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
  auto service = makeService();
  service->start();
  ASSERT_TRUE(drainUntil([&] { return !events->entries().empty(); }));
  EXPECT_EQ(events->entries().front().event, DiagnosticsEvent::cliServiceStartFailed);
  // Unlike an occupied lock path, this ends supervision, so no later pass tries again.
  EXPECT_FALSE(service->registrar().isSupervising());
  EXPECT_EQ(::access(lockPath().c_str(), F_OK), -1) << "no lock, no listener, nothing published";
  EXPECT_FALSE(service->listenerPort().has_value());
}

TEST_F(QuorrelCLIServiceRegistrationTest, StoppingRemovesOnlyItsOwnDescriptorReleasesTheLockAndIsIdempotent) {
  auto owner = makeService();
  startOwner(owner);
  auto waiting = makeService();
  waiting->start();
  ASSERT_TRUE(drainUntil([&] { return std::holds_alternative<Registrar::Deferred>(waiting->registrar().state()); }));

  bool stopped = false;
  waiting->registrar().stop([&stopped] { stopped = true; });
  ASSERT_TRUE(drainUntil([&stopped] { return stopped; }));
  EXPECT_TRUE(namesInstance(owner)) << "a deferred instance leaves the owner's descriptor";

  // An owner whose descriptor another instance has overwritten leaves that one in place.
  const QuorrelCLIEndpointDescriptor foreign{2, 1234, "OTHER-SECRET", otherInstance(4242)};
  // No pass may run between this and the stop, since a supervising owner would reclaim the
  // descriptor.
  ASSERT_TRUE(QuorrelCLIEndpointFiles::writeDescriptor(directory, foreign));
  // The second round stops an instance that is already idle; its callback must still run, which is
  // why stopped is cleared first.
  for (int round = 0; round < 2; ++round) {
    owner->stop();
    stopped = false;
    owner->registrar().stop([&stopped] { stopped = true; });
    ASSERT_TRUE(drainUntil([&stopped] { return stopped; }));
    EXPECT_EQ(owner->registrar().state(), Registrar::State(Registrar::Idle{}));
    EXPECT_FALSE(owner->listenerPort().has_value());
    EXPECT_EQ(descriptorOnDisk(), foreign);
  }
  // The stopped services still exist as objects, so the lock was released by stopping and not by a
  // destructor.
  FileLockCLIServiceOwnership next(lockPath());
  EXPECT_EQ(next.acquire().kind, CLIServiceOwnershipAcquisition::Kind::acquired) << "the lock was given up";
}

TEST_F(QuorrelCLIServiceRegistrationTest, NoOtherUserCanReadTheSecret) {
  // This test runs twice. The parent, further down, starts it again in a child process with the
  // descriptor's path as argument; the child gives up its privileges, tries to open the file and
  // ends in finishChild, before the parent's part.
  if (const auto descriptor = testing::childArgument()) {
    testing::becomeUnprivileged();
    errno = 0;
    EXPECT_EQ(::open(descriptor->c_str(), O_RDONLY | O_CLOEXEC), -1);
    EXPECT_EQ(errno, EACCES);
    testing::finishChild();
  }
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can run a check as another user";
  }
  auto service = makeService();
  startOwner(service);
  // Even with the folder opened up, the file alone keeps others out.
  ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
  // With the folders still closed, EACCES could come from them and would say nothing about the
  // file's own 0600.
  ASSERT_EQ(::chmod(directory.c_str(), 0755), 0);
  testing::expectChildPassed(testing::runCurrentTestInChild(descriptorPath()));
  ASSERT_EQ(::chmod(directory.c_str(), 0700), 0);
}

}  // namespace
}  // namespace quorrel
