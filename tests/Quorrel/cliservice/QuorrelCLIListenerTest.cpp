/*
 * Talks to a real listener over sockets and checks when it replies, when it closes a connection
 * and when it cancels a command. Tests start the listener, open raw clients on its port and read
 * until the connection ends; an empty string means closed without a reply, no value means still
 * open. Routed commands reach a stub router that answers at once or parks the reply for the test
 * thread to release. The mutex guards the parked replies, and deadlines run on a clock that the
 * test moves by hand.
 */
#include "Quorrel/cliservice/QuorrelCLIListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/SystemClock.h"
#include "tests/Quorrel/cliservice/CLIServiceTestSupport.h"

namespace quorrel {
namespace {

using testing::RawClient;
using testing::decodeReply;
using testing::request;
using testing::requestLine;

using namespace std::chrono_literals;

constexpr char kListenerSecret[] = "0A1B2C3D-4E5F-4061-8273-948596A7B8C9";

// A listener whose router answers "routed", or holds the reply when asked to, and notes when a
// held command is cancelled.
class QuorrelCLIListenerTest : public ::testing::Test {
 protected:
  void startListener(QuorrelCLIListenerLimits limits = {}) {
    auto processor = std::make_shared<QuorrelCLIConnectionProcessor>(
        kListenerSecret, testing::sampleInstance(),
        [this](QuorrelCLIRequest routedRequest, std::stop_token cancelled, QuorrelCLIReply reply) {
          QuorrelCLIResponse response =
              QuorrelCLIReplies::reply(routedRequest.requestID, true, "routed", testing::sampleFastState(), {});
          if (!holdRoutedReplies) {
            reply(std::move(response));
            return;
          }
          const std::scoped_lock lock(mutex);
          // Registered before the reply is stored, so once waitUntilHeld returns a stop is sure to
          // be noticed. The promise can be set once: cancelling a second held command in the same
          // test would throw inside a stop callback, which ends the process. Kept by pointer
          // because a stop_callback can be neither copied nor moved.
          cancellations.push_back(std::make_unique<std::stop_callback<std::function<void()>>>(
              cancelled, std::function<void()>([this] { cancelledSignal.set_value(); })));
          heldReplies.push_back(std::move(reply));
          held.notify_all();
        },
        [] { return testing::sampleFastState(); }, nullptr, Clock::system());
    auto started = QuorrelCLIListener::start(std::move(processor), limits, manualClock, [](const FileError&) {});
    ASSERT_TRUE(started.has_value());
    listener = std::move(*started);
  }

  // Opens a fresh connection for each call. No value means either that the connection stayed open
  // or that the bytes were not one reply line.
  std::optional<QuorrelCLIResponse> exchange(std::string_view bytes) const {
    RawClient client(listener->port());
    client.send(bytes);
    auto received = client.readToEnd();
    return received ? decodeReply(*received) : std::nullopt;
  }

  // The line of `command` proving the secret, as the tool sends it.
  std::string provenLine(std::string command) const {
    return requestLine(testing::proven(request(std::move(command)), kListenerSecret, listener->port()));
  }

  // Waits until `count` routed commands are held; only a broken listener makes it wait long.
  void waitUntilHeld(std::size_t count = 1) {
    std::unique_lock lock(mutex);
    // Counts the replies held now, not all that ever came: after two commands and one releaseHeld,
    // a wait for 2 would need a third command.
    ASSERT_TRUE(held.wait_for(lock, std::chrono::seconds(20), [&] { return heldReplies.size() >= count; }));
  }

  void releaseHeld(std::string code) {
    QuorrelCLIReply reply;
    {
      const std::scoped_lock lock(mutex);
      // Oldest first. At least one reply must be held, as front() on an empty vector is undefined,
      // so tests call waitUntilHeld beforehand.
      reply = std::move(heldReplies.front());
      heldReplies.erase(heldReplies.begin());
    }
    // Called after the lock is dropped, so that nothing the reply sets off runs under the mutex
    // the router takes. The ID is the one that the request helper puts in its requests.
    reply(QuorrelCLIReplies::reply("REQ-1", true, std::move(code), testing::sampleFastState(), {}));
  }

  std::atomic<bool> holdRoutedReplies = false;  // read on the listener thread
  std::mutex mutex;
  std::condition_variable held;
  std::promise<void> cancelledSignal;
  std::vector<std::unique_ptr<std::stop_callback<std::function<void()>>>> cancellations;
  std::vector<QuorrelCLIReply> heldReplies;
  // Deadlines pass only when a test moves this clock: on a loaded machine the real one closed a
  // connection before its request was read. Outlives the listener.
  ManualClock manualClock;
  // Declared last and so destroyed first, while the mutex, the vectors and the clock that its
  // router and deadlines use still exist.
  std::unique_ptr<QuorrelCLIListener> listener;
};

// The reply code tells who answered: ok comes from the processor itself, routed from the router. A
// request that cannot be read has no ID to return, so its reply carries unknown.
TEST_F(QuorrelCLIListenerTest, AnswersOneLineAndClosesWhateverTheClientSends) {
  startListener();
  const std::string health = provenLine("health");
  const std::string status = provenLine("status");
  struct Case {
    const char* name;
    std::string bytes;
    bool finishSending;
    std::string requestID;
    std::string code;
  };
  // The last case is 20 + 70,000 + 3 = 70,023 bytes, past the limit of 65,536. The half request is
  // cut at 20 bytes, inside the JSON text.
  const Case cases[] = {
      {"a request line", health, false, "REQ-1", "ok"},
      {"a routed request line", status, false, "REQ-1", "routed"},
      {"two requests: only the first is answered", health + status, false, "REQ-1", "ok"},
      {"JSON without a line feed", health.substr(0, health.size() - 1), false, "REQ-1", "ok"},
      {"half a request, then the end", health.substr(0, 20), true, "unknown", "invalid_request"},
      {"nothing, then the end", "", true, "unknown", "invalid_request"},
      {"over 64 KiB", R"({"version":2,"pad":")" + std::string(70'000, 'x') + "\"}\n", false, "unknown",
       "invalid_request"},
  };
  for (const Case& testCase : cases) {
    RawClient client(listener->port());
    client.send(testCase.bytes);
    // These bytes hold no complete request, and the manual clock never moves here, so the end of
    // input is what makes the listener answer.
    if (testCase.finishSending) {
      client.finishSending();
    }
    const auto received = client.readToEnd();
    ASSERT_TRUE(received.has_value()) << testCase.name << ": the connection was not closed";
    const auto reply = decodeReply(*received);
    ASSERT_TRUE(reply.has_value()) << testCase.name << ": not one reply line: " << *received;
    EXPECT_EQ(reply->requestID, testCase.requestID) << testCase.name;
    EXPECT_EQ(reply->code, testCase.code) << testCase.name;
  }
}

TEST_F(QuorrelCLIListenerTest, ClosesAConnectionThatSendsNoRequestInTime) {
  holdRoutedReplies = true;
  startListener();
  RawClient running(listener->port());
  running.send(provenLine("scan.start"));
  waitUntilHeld();
  RawClient idle(listener->port());
  RawClient halfSent(listener->port());
  halfSent.send(R"({"version":2,)");
  // Moving the clock sooner could leave a connection whose deadline is set afterwards and counts
  // from the later time, so it would stay open.
  manualClock.waitForPendingTasks(2);  // both accepted; a running command has no deadline
  manualClock.advance(std::chrono::seconds(2));
  EXPECT_EQ(idle.readToEnd(), std::string()) << "closed without a reply";
  EXPECT_EQ(halfSent.readToEnd(), std::string());

  manualClock.advance(std::chrono::hours(1));
  releaseHeld("late");
  const auto late = running.readToEnd();
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(decodeReply(*late)->code, "late") << "a running command is never timed out";
}

TEST_F(QuorrelCLIListenerTest, ConnectionsOverTheCapWaitUntilOthersEnd) {
  holdRoutedReplies = true;
  startListener({.maximumConnections = 2});
  RawClient first(listener->port());
  first.send(provenLine("scan.start"));
  waitUntilHeld(1);  // held first, so that the first reply released is the first client's
  RawClient second(listener->port());
  second.send(provenLine("scan.start"));
  waitUntilHeld(2);
  RawClient third(listener->port());
  third.send(provenLine("health"));
  EXPECT_EQ(third.readToEnd(std::chrono::seconds(1)), std::nullopt) << "waits in the queue, neither served nor closed";

  releaseHeld("first");
  const auto firstReply = first.readToEnd();
  ASSERT_TRUE(firstReply.has_value());
  EXPECT_EQ(decodeReply(*firstReply)->code, "first");
  manualClock.advance(QuorrelCLIListenerLimits{}.readDeadline);  // the first client never closes: its slot frees then
  const auto thirdReply = third.readToEnd();
  ASSERT_TRUE(thirdReply.has_value());
  EXPECT_EQ(decodeReply(*thirdReply)->code, "ok");
  releaseHeld("second");
  EXPECT_TRUE(second.readToEnd().has_value());
}

// Anyone may open connections and send nothing: they have a budget of their own, the oldest
// giving way, so that they never keep a client that proves the secret out.
TEST_F(QuorrelCLIListenerTest, IdleUnprovenConnectionsNeverShutOutProvenClients) {
  holdRoutedReplies = true;
  startListener();
  RawClient kept(listener->port());
  kept.send(provenLine("scan.start"));
  waitUntilHeld();
  holdRoutedReplies = false;
  std::vector<std::unique_ptr<RawClient>> idle;
  // Forty is more than the budget for unproven connections, as the close of the first one shows.
  // The clock has not moved, so that close cannot come from the read deadline.
  for (int index = 0; index < 40; ++index) {
    idle.push_back(std::make_unique<RawClient>(listener->port()));
  }
  EXPECT_EQ(idle.front()->readToEnd(), std::string()) << "the oldest gave way";

  std::vector<std::future<std::optional<QuorrelCLIResponse>>> calls;
  for (int index = 0; index < 10; ++index) {
    // All ten are launched before the first result is read, so they can overlap, with silent
    // connections still open around them.
    calls.push_back(std::async(std::launch::async, [this] { return exchange(provenLine("health")); }));
  }
  for (auto& call : calls) {
    const auto reply = call.get();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->code, "ok");
  }
  releaseHeld("kept");
  const auto heldReply = kept.readToEnd();
  ASSERT_TRUE(heldReply.has_value());
  EXPECT_EQ(decodeReply(*heldReply)->code, "kept") << "a proven connection is never closed for an unproven one";
}

// Scripts often close their sending side once the request is out: only a reset is leaving.
TEST_F(QuorrelCLIListenerTest, RepliesToEveryHalfClosedRequest) {
  startListener();
  constexpr int kBatch = 20;
  // Ten batches of 20 make 200 requests with at most 20 clients open at a time. Even indexes go
  // through the router and odd ones are answered by the processor, so both reply paths meet a
  // client that has already ended its input.
  for (int batch = 0; batch < 200 / kBatch; ++batch) {
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int index = 0; index < kBatch; ++index) {
      clients.push_back(std::make_unique<RawClient>(listener->port()));
      clients.back()->send(provenLine(index % 2 == 0 ? "status" : "health"));
      clients.back()->finishSending();
    }
    for (int index = 0; index < kBatch; ++index) {
      const auto received = clients[index]->readToEnd();
      ASSERT_TRUE(received.has_value());
      const auto reply = decodeReply(*received);
      ASSERT_TRUE(reply.has_value()) << "request " << batch * kBatch + index << " lost its reply";
      EXPECT_EQ(reply->code, index % 2 == 0 ? "routed" : "ok");
    }
  }

  holdRoutedReplies = true;
  RawClient waiting(listener->port());
  waiting.send(provenLine("scan.start"));
  waiting.finishSending();
  waitUntilHeld();
  releaseHeld("late");
  const auto late = waiting.readToEnd();
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(decodeReply(*late)->code, "late") << "a command of a half-closed client is not cancelled";
}

TEST_F(QuorrelCLIListenerTest, AClientThatLeavesCancelsItsCommandAndOthersAreStillServed) {
  holdRoutedReplies = true;
  startListener();
  auto cancellation = cancelledSignal.get_future();
  {
    RawClient leaving(listener->port());
    leaving.send(provenLine("scan.start"));
    // Health is answered while the command is held.
    const auto health = exchange(provenLine("health"));
    ASSERT_TRUE(health.has_value());
    EXPECT_EQ(health->code, "ok");
    leaving.reset();
  }
  EXPECT_EQ(cancellation.wait_for(std::chrono::seconds(20)), std::future_status::ready);

  // The late reply of the cancelled command goes nowhere, and the listener goes on.
  QuorrelCLIReply late;
  {
    // If the stop came before the router registered its callback, the signal fires inside the
    // router, ahead of the push. The router holds the mutex until the reply is stored, so taking
    // it here waits for that.
    const std::scoped_lock lock(mutex);
    ASSERT_EQ(heldReplies.size(), 1u);
    // Moved out but not erased: the slot stays at the front, so releaseHeld is no use for the rest
    // of this test.
    late = std::move(heldReplies.front());
  }
  late(QuorrelCLIReplies::reply("REQ-1", true, "late", testing::sampleFastState(), {}));
  holdRoutedReplies = false;
  const auto next = exchange(provenLine("status"));
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->code, "routed");
}

TEST_F(QuorrelCLIListenerTest, StoppingDropsCommandsInFlightAndTheirConnections) {
  holdRoutedReplies = true;
  startListener();
  RawClient waiting(listener->port());
  waiting.send(provenLine("scan.start"));
  auto cancellation = cancelledSignal.get_future();
  waitUntilHeld();
  listener->stop();
  // A wait of zero: stop() itself must have requested the cancellation before it returned, not
  // left it to happen later.
  EXPECT_EQ(cancellation.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(waiting.readToEnd(), std::string()) << "no reply, the connection closed";
}

}  // namespace
}  // namespace quorrel
