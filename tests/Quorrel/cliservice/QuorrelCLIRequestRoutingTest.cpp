/*
 * Checks the path of a CLI request through the service: to a scripted handler, back as a reply and
 * into the usage counts. Some tests call handleRouted directly; others send requests through a
 * socket, where health is answered at once and a routed command waits until the test drains the
 * main queue. The scripted handlers take their answer from fields set before the call, or park it
 * until release. Durations come from the fixture's clock, which stands still unless a test
 * advances it.
 */
#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "cli/ServiceClient.h"
#include "Quorrel/cliservice/QuorrelCLIUsageRecording.h"
#include "tests/Quorrel/cliservice/CLIServiceFixture.h"

namespace quorrel {
namespace {

using CLICommandKind = AnalyticsEvent::CLICommand;
using CLIResultKind = AnalyticsEvent::CLIOutcome;
using Bucket = AnalyticsEvent::DurationBucket;
using testing::RawClient;
using testing::decodeReply;
using testing::request;

class QuorrelCLIRequestRoutingTest : public testing::CLIServiceFixture {
 protected:
  // Routes `sent` the way a connection does and returns the reply, wherever it is given.
  QuorrelCLIResponse route(const std::shared_ptr<QuorrelCLIService>& service, const QuorrelCLIRequest& sent) {
    // The callback writes to a promise on this stack frame, so the method must not return before
    // it has run: after a failed wait, get() still blocks for the reply. EXPECT is used because
    // ASSERT cannot leave a method that returns a value.
    std::promise<QuorrelCLIResponse> promise;
    auto future = promise.get_future();
    service->handleRouted(sent, {}, [&promise](QuorrelCLIResponse response) { promise.set_value(std::move(response)); });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return future.get();
  }

  QuorrelCLIRequest withRoot(std::string command) {
    QuorrelCLIRequest sent = request(std::move(command));
    sent.rootPath = "/data";
    return sent;
  }
};

TEST_F(QuorrelCLIRequestRoutingTest, CountsCommandsByKindOutcomeAndDuration) {
  auto recorder = std::make_shared<testing::QueuedActivityRecorder>(true);
  auto service = makeService(testing::sampleInstance(), recorder);
  struct Case {
    QuorrelCLIRequest request;
    bool ok;
    std::string code;
  };
  const Case cases[] = {
      {withRoot("scan.start"), true, "accepted"},
      {withRoot("scan.start"), true, "accepted"},
      {withRoot("scan.abort"), false, "scan_unavailable"},
      {request("scan.start"), false, "missing_root"},  // refused by the dispatcher, counted all the same
      {request("watch.performance"), true, "ok"},
      {request("watch.performance"), false, "watch_unavailable"},
      {withRoot("duplicates.status"), true, "duplicate_status"},
      {withRoot("duplicates.results"), false, "duplicate_not_ready"},
      {withRoot("duplicates.start"), false, "action_rejected"},
      {request("status"), false, "root_authorization_required"},
      {request("volumes.list"), false, "something_new"},
      {withRoot("query.execute"), true, "query_ok"},
      {request("rescan"), false, "missing_root"},
      {request("diagnostics.export"), true, "ok"},
      {request("updates.status"), true, "ok"},
      {request("settings.safe-mode.get"), true, "safe_mode_status"},
      {request("analytics.disable"), false, "analytics_unavailable"},
      {request("no.such.command"), false, "unknown_command"},
  };
  for (const Case& testCase : cases) {
    // Set before routing, as the handler answers with whatever these fields hold when it is
    // called.
    handlers->answerOK = testCase.ok;
    handlers->answerCode = testCase.code;
    const QuorrelCLIResponse reply = route(service, testCase.request);
    EXPECT_EQ(reply.code, testCase.code) << testCase.request.command;
    EXPECT_EQ(reply.instance, testing::sampleInstance()) << "stamped whatever the handler put there";
  }
  const AnalyticsActivityRecorder& activity = recorder->settled();
  EXPECT_TRUE(activity.cliUsedPending);
  // The clock is never advanced here, so each handling takes zero seconds and falls in the lowest
  // bucket.
  const auto key = [](CLICommandKind kind, CLIResultKind outcome) { return CLIKey{kind, outcome, Bucket::underOneSecond}; };
  // The whole map is compared, so a request that should not be counted fails the test as an extra
  // key. Of the 18 requests nine are counted: scan.start twice as a success and once as a usage
  // error, and six others once each. watch.performance shows that a command can count when it
  // fails and not when it succeeds.
  EXPECT_EQ(activity.cliCommands, (std::map<CLIKey, std::int64_t>{
                                      {key(CLICommandKind::scanStart, CLIResultKind::succeeded), 2},
                                      {key(CLICommandKind::scanAbort, CLIResultKind::unavailable), 1},
                                      {key(CLICommandKind::scanStart, CLIResultKind::usageError), 1},
                                      {key(CLICommandKind::watchPerformance, CLIResultKind::unavailable), 1},
                                      {key(CLICommandKind::duplicatesResults, CLIResultKind::transportFailure), 1},
                                      {key(CLICommandKind::duplicatesStart, CLIResultKind::rejected), 1},
                                      {key(CLICommandKind::status, CLIResultKind::rejected), 1},
                                      {key(CLICommandKind::volumesList, CLIResultKind::transportFailure), 1},
                                  }));
}

TEST_F(QuorrelCLIRequestRoutingTest, MeasuresTheDurationOnTheServiceClock) {
  auto recorder = std::make_shared<testing::QueuedActivityRecorder>(true);
  auto service = makeService(testing::sampleInstance(), recorder);
  handlers->hold = true;
  std::promise<QuorrelCLIResponse> promise;
  // Called without route(), which would wait for an answer that this thread has yet to release.
  service->handleRouted(withRoot("scan.abort"), {}, [&promise](QuorrelCLIResponse response) { promise.set_value(response); });
  // Falls between the call and the answer, so the handling lasts 75 seconds by this clock, which
  // belongs in underFiveMinutes. Measured in real time, it would land in a lower bucket.
  clock.advance(std::chrono::seconds(75));
  QuorrelCLIResponse answer;
  answer.version = 2;
  answer.requestID = "REQ-1";
  answer.ok = true;
  answer.code = "ok";
  answer.appRunning = true;
  handlers->release(answer);
  auto future = promise.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(recorder->settled().cliCommands,
            (std::map<CLIKey, std::int64_t>{{{CLICommandKind::scanAbort, CLIResultKind::succeeded, Bucket::underFiveMinutes}, 1}}));
}

TEST_F(QuorrelCLIRequestRoutingTest, RecordsNothingWithoutARecorderOrWithRecordingOff) {
  auto off = std::make_shared<testing::QueuedActivityRecorder>(false);
  auto withRecorderOff = makeService(testing::sampleInstance(), off);
  auto withoutRecorder = makeService(testing::sampleInstance());
  // scan.start and volumes.list can be counted when recording is on and query.execute is not, so
  // both kinds are tried. The two services carry the same instance, so whole replies can be
  // compared.
  for (const char* command : {"scan.start", "query.execute", "volumes.list"}) {
    EXPECT_EQ(route(withRecorderOff, withRoot(command)), route(withoutRecorder, withRoot(command))) << command;
  }
  const AnalyticsActivityRecorder& nothing = off->settled();
  EXPECT_FALSE(nothing.cliUsedPending);
  EXPECT_TRUE(nothing.cliCommands.empty());
}

TEST_F(QuorrelCLIRequestRoutingTest, HandlingTimesFallInTheirDurationBuckets) {
  // Every ordered comparison with NaN is false, so a plain chain of less-than tests would drop it
  // into the last bucket; it has to end in the first, as a negative time does. At exactly 1800
  // seconds the answer is already longer.
  EXPECT_EQ(AnalyticsEvent::durationBucket(-1), Bucket::underOneSecond);
  EXPECT_EQ(AnalyticsEvent::durationBucket(std::numeric_limits<double>::quiet_NaN()), Bucket::underOneSecond);
  EXPECT_EQ(AnalyticsEvent::durationBucket(9.99), Bucket::underTenSeconds);
  EXPECT_EQ(AnalyticsEvent::durationBucket(1800), Bucket::longer);
}

TEST_F(QuorrelCLIRequestRoutingTest, HealthIsAnsweredWhileTheMainQueueIsBusyAndMarksTheToolUsed) {
  auto recorder = std::make_shared<testing::QueuedActivityRecorder>(true);
  auto service = makeService(QuorrelCLIInstanceIdentity::startingAt(std::chrono::system_clock::now()), recorder);
  startOwner(service);
  // From here on nothing drains the main queue: it stands for an app busy with other work.
  RawClient routed(*service->listenerPort());
  const std::uint16_t port = *service->listenerPort();
  routed.send(testing::requestLine(testing::proven(request("status"), service->authorization(), port)));
  RawClient health(*service->listenerPort());
  health.send(testing::requestLine(testing::proven(request("health"), service->authorization(), port)));
  const auto received = health.readToEnd();
  ASSERT_TRUE(received.has_value());
  const auto reply = decodeReply(*received);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->code, "ok");
  EXPECT_TRUE(recorder->settled().cliUsedPending);
  EXPECT_TRUE(recorder->settled().cliCommands.empty()) << "health is never counted";
  EXPECT_TRUE(handlers->calls().empty()) << "the routed command waits for the main queue";

  ASSERT_TRUE(drainUntil([&] { return !handlers->calls().empty(); }));
  const auto routedReply = routed.readToEnd();
  ASSERT_TRUE(routedReply.has_value());
  EXPECT_EQ(decodeReply(*routedReply)->instance, service->instance());
}

TEST_F(QuorrelCLIRequestRoutingTest, AClientThatDisconnectsMidCommandCancelsItsHandlersWork) {
  auto service = makeService();
  startOwner(service);
  handlers->hold = true;
  {
    RawClient client(*service->listenerPort());
    QuorrelCLIRequest sent = request("scan.abort");
    sent.rootPath = "/data";
    client.send(testing::requestLine(testing::proven(sent, service->authorization(), *service->listenerPort())));
    // The client may leave only once the handler has been called; leaving sooner could end the
    // command before a handler had a token to watch.
    ASSERT_TRUE(drainUntil([&] { return !handlers->calls().empty(); }));
    EXPECT_FALSE(handlers->calls()[0].cancelled.stop_requested());
    client.reset();
  }
  const std::stop_token cancelled = handlers->calls()[0].cancelled;
  // The listener notices on its own thread; only a broken service makes this wait long.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Nothing drains the main queue in this loop, so the stop has to arrive without its help: an app
  // busy with other work still learns that the client left.
  while (!cancelled.stop_requested() && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(cancelled.stop_requested());
  QuorrelCLIResponse late;
  late.code = "ok";
  handlers->release(late);  // dropped: nobody is waiting for it
  mainQueue.drain();
}

TEST_F(QuorrelCLIRequestRoutingTest, ARequestThatOutlivesTheServiceIsToldTheServiceStopped) {
  auto service = makeService(testing::sampleInstance());
  const auto processor = service->makeConnectionProcessor();
  const std::string secret = service->authorization();
  // The fixture's list and the local pointer both keep the service alive, so both have to go. The
  // service_stopped reply then shows that the processor does not keep it alive itself.
  services.clear();
  service.reset();
  std::optional<QuorrelCLIResponse> reply;
  // No listener is involved. 4711 is passed twice because the proof is made for a port, and the
  // processor has to be given the same one.
  processor->process(jsonText(testing::proven(request("status"), secret, 4711).toJson()), 4711, {},
                     [&reply](QuorrelCLIResponse response) { reply = std::move(response); });
  mainQueue.drain();
  ASSERT_TRUE(reply.has_value());
  ASSERT_TRUE(reply->proof.has_value());
  // The refusal carries a proof although the service is gone. It is removed before the comparison
  // because the expected refusal is built without one.
  reply->proof.reset();
  EXPECT_EQ(*reply, QuorrelCLIReplies::refusal("REQ-1", "service_stopped", "Quorrel's local CLI bridge is stopping",
                                               testing::sampleFastState(), testing::sampleInstance()));
}

TEST_F(QuorrelCLIRequestRoutingTest, TheQuorrelCommandsOwnClientReachesTheAppsHandlers) {
  auto service = makeService();
  startOwner(service);
  for (const char* command : {"health", "settings.refresh-rate.get"}) {
    // The client blocks until it has a reply, while settings.refresh-rate.get needs the main
    // queue, which this thread drains. On a single thread the client would wait until its
    // time-out.
    auto exchange = std::async(std::launch::async, [&, command] {
      return ServiceClient::send(request(command), directory, std::chrono::seconds(20));
    });
    // The client gives up after its own time-out, so this ends.
    while (exchange.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
      mainQueue.drain();
    }
    const auto reply = exchange.get();
    ASSERT_TRUE(reply.has_value()) << command << ": " << reply.error().message;
    EXPECT_TRUE(reply->ok) << command;
    EXPECT_EQ(reply->instance, service->instance()) << command;
  }
  // Two commands were sent and one call arrived: health never gets as far as a handler.
  ASSERT_EQ(handlers->calls().size(), 1u);
  EXPECT_EQ(handlers->calls()[0].command, QuorrelCLICommand::refreshRateGet);
}

TEST(QuorrelCLIUsageRecording, ClassifiesRepliesByTheirCode) {
  // Prefix and suffix do not settle the class: scan_root_not_directory is a usage error but
  // scan_root_not_found is unavailable, and invalid_analytics_limit is a transport failure
  // although other invalid_ codes here are usage errors.
  const std::pair<const char*, CLIResultKind> cases[] = {
      {"action_rejected", CLIResultKind::rejected},          {"safe_mode_enabled", CLIResultKind::rejected},
      {"root_authorization_required", CLIResultKind::rejected}, {"invalid_request", CLIResultKind::usageError},
      {"invalid_refresh_rate", CLIResultKind::usageError},   {"volume_root_required", CLIResultKind::usageError},
      {"scan_root_not_directory", CLIResultKind::usageError}, {"volume_not_found", CLIResultKind::unavailable},
      {"scan_root_not_found", CLIResultKind::unavailable},   {"scan_recovery_active", CLIResultKind::unavailable},
      {"analytics_unavailable", CLIResultKind::unavailable}, {"invalid_analytics_limit", CLIResultKind::transportFailure},
      {"", CLIResultKind::transportFailure},
  };
  for (const auto& [code, expected] : cases) {
    QuorrelCLIResponse response;
    response.code = code;
    EXPECT_EQ(QuorrelCLIUsageRecording::outcome(response), expected) << code;
  }
  // ok outranks the code: missing_root would otherwise be a usage error, as the counting test
  // shows for scan.start.
  QuorrelCLIResponse succeeded;
  succeeded.ok = true;
  succeeded.code = "missing_root";
  EXPECT_EQ(QuorrelCLIUsageRecording::outcome(succeeded), CLIResultKind::succeeded);
}

}  // namespace
}  // namespace quorrel
