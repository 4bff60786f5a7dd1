#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/cliservice/RecorderCLIActivity.h"
#include "Quorrel/cliservice/QuorrelCLICommandHandling.h"
#include "Quorrel/cliservice/QuorrelCLIFastState.h"
#include "Quorrel/cliservice/QuorrelCLIServiceEvents.h"
#include "core/cliprotocol/QuorrelCLIExchangeProof.h"
#include "core/cliprotocol/QuorrelCLIInstanceIdentity.h"
#include "core/cliprotocol/QuorrelCLIRequest.h"
#include "core/cliprotocol/QuorrelCLIResponse.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonText.h"

namespace quorrel::testing {

inline QuorrelCLIInstanceIdentity sampleInstance(std::string id = "11111111-2222-4333-8444-555555555555") {
  return {std::move(id), static_cast<std::int32_t>(::getpid()), 1'700'000'000.5};
}

inline QuorrelCLIFastState sampleFastState() { return {"relaxed", true}; }

inline QuorrelCLIRequest request(std::string command, std::optional<std::string> authorization = std::nullopt) {
  QuorrelCLIRequest built;
  built.version = 2;
  built.requestID = "REQ-1";
  built.command = std::move(command);
  built.authorization = std::move(authorization);
  return built;
}

// `built` with a fresh nonce and its proof of `secret` for the listener on `port`, as the tool
// sends it.
inline QuorrelCLIRequest proven(QuorrelCLIRequest built, std::string_view secret, std::uint16_t port) {
  built.nonce = QuorrelCLIExchangeProof::newNonce();
  built.authorization = QuorrelCLIExchangeProof::requestProof(secret, port, *built.nonce);
  return built;
}

// Whether `reply` proves the nonce of `sent` under `secret` for `port`.
inline bool provesNonce(const QuorrelCLIResponse& reply, const QuorrelCLIRequest& sent, std::string_view secret,
                        std::uint16_t port) {
  return reply.proof && sent.nonce && *reply.proof == QuorrelCLIExchangeProof::replyProof(secret, port, *sent.nonce);
}

inline std::string requestLine(const QuorrelCLIRequest& built) { return jsonText(built.toJson()) + "\n"; }

// The handlers' side of the service: records every command it is handed and answers it at once
// with "ok", or keeps the reply for the test to give (hold = true).
class FakeCommandHandlers final : public QuorrelCLICommandHandling {
 public:
  struct Call {
    QuorrelCLICommand command;
    QuorrelCLIRequest request;
    std::stop_token cancelled;
  };

  void handle(QuorrelCLICommand command, const QuorrelCLIRequest& request, std::stop_token cancelled,
              QuorrelCLIReply reply) override {
    const std::scoped_lock lock(mutex_);
    calls_.push_back({command, request, cancelled});
    if (hold) {
      held_.push_back(std::move(reply));
      return;
    }
    QuorrelCLIResponse response;
    response.version = 2;
    response.requestID = request.requestID;
    response.ok = answerOK;
    response.code = answerCode;
    response.appRunning = true;
    reply(std::move(response));
  }

  std::vector<Call> calls() const {
    const std::scoped_lock lock(mutex_);
    return calls_;
  }

  // Gives the held reply of the first held call.
  void release(QuorrelCLIResponse response) {
    QuorrelCLIReply reply;
    {
      const std::scoped_lock lock(mutex_);
      reply = std::move(held_.front());
      held_.erase(held_.begin());
    }
    reply(std::move(response));
  }

  bool hold = false;
  bool answerOK = true;
  std::string answerCode = "ok";

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::vector<QuorrelCLIReply> held_;
};

// The events the service wrote, in order; read on the main queue only.
class RecordedServiceEvents final : public QuorrelCLIServiceEvents {
 public:
  struct Entry {
    DiagnosticsEvent event;
    std::int64_t code;
    bool isError;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  void record(DiagnosticsEvent event, const DiagnosticsError& error) override {
    const std::scoped_lock lock(mutex_);
    entries_.push_back({event, error.code, true});
  }
  void record(DiagnosticsEvent event, std::int64_t code) override {
    const std::scoped_lock lock(mutex_);
    entries_.push_back({event, code, false});
  }

  std::vector<Entry> entries() const {
    const std::scoped_lock lock(mutex_);
    return entries_;
  }
  std::vector<Entry> of(DiagnosticsEvent event) const {
    std::vector<Entry> matching;
    for (const Entry& entry : entries()) {
      if (entry.event == event) {
        matching.push_back(entry);
      }
    }
    return matching;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// The app's activity recorder on a queue of its own, as the service records into it.
class QueuedActivityRecorder final : public QuorrelCLIActivityRecording {
 public:
  explicit QueuedActivityRecorder(bool enabled)
      : recorder_(std::make_shared<AnalyticsActivityRecorder>(queue_, enabled)), activity_(recorder_) {}

  void recordCLIUsed(Task done) override { activity_.recordCLIUsed(std::move(done)); }
  void recordCLICommand(AnalyticsEvent::CLICommand command, AnalyticsEvent::CLIOutcome outcome,
                        AnalyticsEvent::DurationBucket duration, Task done) override {
    activity_.recordCLICommand(command, outcome, duration, std::move(done));
  }

  // The recorder once everything posted to it so far has run.
  const AnalyticsActivityRecorder& settled() {
    queue_->sync([] {});
    return *recorder_;
  }

 private:
  const std::shared_ptr<SerialQueue> queue_ = std::make_shared<SerialQueue>("test.activity-recorder");
  const std::shared_ptr<AnalyticsActivityRecorder> recorder_;
  RecorderCLIActivity activity_;
};

// A client of the service's socket, without the tool's conveniences.
class RawClient {
 public:
  explicit RawClient(std::uint16_t port) : socket_(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(port);
    connected_ = ::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    EXPECT_TRUE(connected_) << "could not connect to port " << port;
  }

  void send(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) {
        return;  // the service closed: the test reads what it answered
      }
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }

  void finishSending() const { ::shutdown(socket_.get(), SHUT_WR); }
  void close() { socket_.reset(); }
  // Leaves as the tool does: the connection is reset rather than closed in order.
  void reset() {
    const linger resetOnClose{1, 0};
    ::setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
    socket_.reset();
  }

  // Everything the service sends until it closes the connection; nothing when it does not close
  // within the (generous) limit, which only a broken service reaches.
  std::optional<std::string> readToEnd(std::chrono::seconds limit = std::chrono::seconds(20)) const {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd entry{socket_.get(), POLLIN, 0};
      if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) {
        return std::nullopt;
      }
      char chunk[4096];
      const ssize_t count = ::recv(socket_.get(), chunk, sizeof chunk, 0);
      if (count <= 0) {
        return received;
      }
      received.append(chunk, static_cast<std::size_t>(count));
    }
  }

 private:
  FileDescriptor socket_;
  bool connected_ = false;
};

// The one reply line of `received`, decoded.
inline std::optional<QuorrelCLIResponse> decodeReply(const std::string& received) {
  if (received.empty() || received.back() != '\n' || received.find('\n') != received.size() - 1) {
    return std::nullopt;
  }
  auto json = parseJson(received.substr(0, received.size() - 1));
  if (!json) {
    return std::nullopt;
  }
  auto response = QuorrelCLIResponse::fromJson(*json);
  return response ? std::optional(*response) : std::nullopt;
}

}  // namespace quorrel::testing
