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
#include "platform/dispatch/SystemClock.h"
#include "tests/Quorrel/cliservice/CLIServiceTestSupport.h"

namespace quorrel {
namespace {

using testing::RawClient;
using testing::decodeReply;
using testing::request;
using testing::requestLine;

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
          cancellations.push_back(std::make_unique<std::stop_callback<std::function<void()>>>(
              cancelled, std::function<void()>([this] { cancelledSignal.set_value(); })));
          heldReplies.push_back(std::move(reply));
          held.notify_all();
        },
        [] { return testing::sampleFastState(); }, nullptr, Clock::system());
    auto started = QuorrelCLIListener::start(std::move(processor), limits, [](const FileError&) {});
    ASSERT_TRUE(started.has_value());
    listener = std::move(*started);
  }

  std::optional<QuorrelCLIResponse> exchange(std::string_view bytes) const {
    RawClient client(listener->port());
    client.send(bytes);
    auto received = client.readToEnd();
    return received ? decodeReply(*received) : std::nullopt;
  }

  // Waits until a routed command is held; only a broken listener makes it wait long.
  void waitUntilHeld() {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(held.wait_for(lock, std::chrono::seconds(20), [this] { return !heldReplies.empty(); }));
  }

  std::atomic<bool> holdRoutedReplies = false;  // read on the listener thread
  std::mutex mutex;
  std::condition_variable held;
  std::promise<void> cancelledSignal;
  std::vector<std::unique_ptr<std::stop_callback<std::function<void()>>>> cancellations;
  std::vector<QuorrelCLIReply> heldReplies;
  std::unique_ptr<QuorrelCLIListener> listener;
};

TEST_F(QuorrelCLIListenerTest, AnswersOneLineAndClosesWhateverTheClientSends) {
  startListener();
  const std::string health = requestLine(request("health", kListenerSecret));
  const std::string status = requestLine(request("status", kListenerSecret));
  struct Case {
    const char* name;
    std::string bytes;
    bool finishSending;
    std::string requestID;
    std::string code;
  };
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
  startListener({.readDeadline = std::chrono::milliseconds(200)});
  RawClient idle(listener->port());
  RawClient halfSent(listener->port());
  halfSent.send(R"({"version":2,)");
  EXPECT_EQ(idle.readToEnd(), std::string()) << "closed without a reply";
  EXPECT_EQ(halfSent.readToEnd(), std::string());
}

TEST_F(QuorrelCLIListenerTest, ClosesConnectionsOverTheCapUntilOthersEnd) {
  startListener({.maximumConnections = 2});
  const std::string health = requestLine(request("health", kListenerSecret));
  auto first = std::make_unique<RawClient>(listener->port());
  auto second = std::make_unique<RawClient>(listener->port());
  EXPECT_EQ(exchange(health), std::nullopt) << "a third connection is closed without a reply";

  first.reset();
  second.reset();
  // The listener notices the two leaving on its own time; until then a client may still be refused.
  std::optional<QuorrelCLIResponse> served;
  for (int attempt = 0; attempt < 200 && !served; ++attempt) {
    served = exchange(health);
  }
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->code, "ok");
}

TEST_F(QuorrelCLIListenerTest, AClientThatLeavesCancelsItsCommandAndOthersAreStillServed) {
  holdRoutedReplies = true;
  startListener();
  auto cancellation = cancelledSignal.get_future();
  {
    RawClient leaving(listener->port());
    leaving.send(requestLine(request("scan.start", kListenerSecret)));
    // Health is answered while the command is held.
    const auto health = exchange(requestLine(request("health", kListenerSecret)));
    ASSERT_TRUE(health.has_value());
    EXPECT_EQ(health->code, "ok");
  }
  EXPECT_EQ(cancellation.wait_for(std::chrono::seconds(20)), std::future_status::ready);

  // The late reply of the cancelled command goes nowhere, and the listener goes on.
  QuorrelCLIReply late;
  {
    const std::scoped_lock lock(mutex);
    ASSERT_EQ(heldReplies.size(), 1u);
    late = std::move(heldReplies.front());
  }
  late(QuorrelCLIReplies::reply("REQ-1", true, "late", testing::sampleFastState(), {}));
  holdRoutedReplies = false;
  const auto next = exchange(requestLine(request("status", kListenerSecret)));
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->code, "routed");
}

TEST_F(QuorrelCLIListenerTest, StoppingDropsCommandsInFlightAndTheirConnections) {
  holdRoutedReplies = true;
  startListener();
  RawClient waiting(listener->port());
  waiting.send(requestLine(request("scan.start", kListenerSecret)));
  auto cancellation = cancelledSignal.get_future();
  waitUntilHeld();
  listener->stop();
  EXPECT_EQ(cancellation.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(waiting.readToEnd(), std::string()) << "no reply, the connection closed";
}

}  // namespace
}  // namespace quorrel
