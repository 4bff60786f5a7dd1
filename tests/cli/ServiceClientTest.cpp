#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "cli/ServiceClient.h"
#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"
#include "platform/json/JsonReader.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

const std::string acceptedReply = R"({"version":2,"requestID":"R","ok":true,"code":"healthy","appRunning":true,"volumes":[]})";

// A loopback server on "::1" that accepts one connection, reads the request line, answers with
// `script` (written in the given pieces) and closes unless told to stay silent and open.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<std::string> script, bool holdOpen = false) {
    listener_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin6_port);
    thread_ = std::thread([this, script = std::move(script), holdOpen] {
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      char byte = 0;
      while (::recv(connection, &byte, 1, 0) == 1 && byte != '\n') requestLine_ += byte;
      for (const auto& piece : script) ::send(connection, piece.data(), piece.size(), MSG_NOSIGNAL);
      if (holdOpen) {
        ::recv(connection, &byte, 1, 0);  // until the client gives up and closes
      }
      ::close(connection);
    });
  }
  ~ScriptedServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }
  // The request line the client sent; read after the exchange.
  const std::string& requestLine() const { return requestLine_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::string requestLine_;
  std::thread thread_;
};

QuorrelCLIRequest healthRequest() {
  QuorrelCLIRequest request;
  request.version = 2;
  request.requestID = "R";
  request.command = "health";
  return request;
}

class ServiceClientTest : public ::testing::Test {
 protected:
  void publish(std::uint16_t port, std::int64_t version = 2, std::optional<std::string> instance = std::nullopt) {
    QuorrelCLIEndpointDescriptor descriptor;
    descriptor.version = version;
    descriptor.port = port;
    descriptor.authorization = "secret";
    if (instance) descriptor.instance = QuorrelCLIInstanceIdentity{*instance, 42};
    // Written directly so that foreign versions can be planted too.
    directory_.writeFile("cli-v1.json", descriptor.toJson().dump());
    ::chmod((directory_ / "cli-v1.json").c_str(), 0600);
  }
  std::expected<QuorrelCLIResponse, CLIError> exchange(std::chrono::milliseconds timeout = 5s) {
    return ServiceClient::send(healthRequest(), directory_.path(), timeout);
  }
  testing::TemporaryDirectory directory_;
};

TEST_F(ServiceClientTest, SendsOneAuthorizedLineAndDecodesOnlyTheFirstReplyLine) {
  ScriptedServer server({acceptedReply.substr(0, 10), acceptedReply.substr(10) + "\n{garbage after the line\n"});
  publish(server.port());
  const auto reply = exchange();
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(reply->code, "healthy");
  const auto sent = parseJson(server.requestLine());
  ASSERT_TRUE(sent);
  EXPECT_EQ((*sent)["authorization"], "secret");
  EXPECT_EQ((*sent)["command"], "health");
}

TEST_F(ServiceClientTest, FramingFailuresHaveTheirMessages) {
  const std::vector<std::pair<std::vector<std::string>, std::expected<std::string, std::string>>> cases{
      {{acceptedReply}, "healthy"},  // no line feed, then close: the whole is the reply
      {{}, std::unexpected("Quorrel returned an empty response.")},
      {{"\n" + acceptedReply + "\n"}, std::unexpected("Quorrel returned an empty response.")},
      {{"{\"ok\":true}\n"}, std::unexpected("Quorrel returned an invalid response.")},
      {{"not json\n"}, std::unexpected("Quorrel returned an invalid response.")},
  };
  for (const auto& [script, expected] : cases) {
    ScriptedServer server(script);
    publish(server.port());
    const auto reply = exchange();
    if (expected) {
      ASSERT_TRUE(reply) << reply.error().message;
      EXPECT_EQ(reply->code, *expected);
    } else {
      EXPECT_EQ(reply.error(), CLIError::transport(expected.error())) << ::testing::PrintToString(script);
    }
  }
}

TEST_F(ServiceClientTest, RepliesBeyondTheBoundFailEvenAfterALineFeedInTheSameDelivery) {
  const std::string atBound(ServiceClient::replyByteBound, 'x');
  {
    ScriptedServer server({atBound, "y"}, true);
    publish(server.port());
    EXPECT_EQ(exchange().error(), CLIError::transport("Quorrel response exceeded the 32 MiB safety bound."));
  }
  {
    ScriptedServer server({atBound}, true);
    publish(server.port());
    EXPECT_EQ(exchange(200ms).error(), CLIError::transport("Timed out waiting for a response from Quorrel."));
  }
}

TEST_F(ServiceClientTest, SilentServerTimesOut) {
  ScriptedServer server({}, true);
  publish(server.port());
  EXPECT_EQ(exchange(50ms).error(), CLIError::transport("Timed out waiting for a response from Quorrel."));
}

TEST_F(ServiceClientTest, DescriptorProblemsAreUnavailableOrTransportFailures) {
  EXPECT_EQ(exchange().error(), CLIError::unavailable());  // no descriptor
  directory_.writeFile("cli-v1.json", "not json");
  ::chmod((directory_ / "cli-v1.json").c_str(), 0600);
  EXPECT_EQ(exchange().error(), CLIError::unavailable());
  publish(4000, 1);
  EXPECT_EQ(exchange().error(), CLIError::transport("Quorrel CLI endpoint uses an unsupported protocol version."));
  ::chmod((directory_ / "cli-v1.json").c_str(), 0644);  // readable by others: not trusted
  EXPECT_EQ(exchange().error(), CLIError::unavailable());
  EXPECT_EQ(ServiceClient::send(healthRequest(), std::nullopt, 5s).error(), CLIError::unavailable());
}

TEST_F(ServiceClientTest, RefusedPortIsUnavailableAtOnce) {
  std::uint16_t closedPort = 0;
  { ScriptedServer server({}); closedPort = server.port(); }
  publish(closedPort);
  EXPECT_EQ(exchange(60s).error(), CLIError::unavailable());
}

TEST_F(ServiceClientTest, ReplyFromAnotherInstanceIsRefusedAsStale) {
  const std::string answeredBy =
      R"({"version":2,"requestID":"R","ok":true,"code":"healthy","appRunning":true,"volumes":[],)"
      R"("instance":{"instanceID":"B0000000-0000-4000-8000-000000000000","processID":7}})";
  ScriptedServer server({answeredBy + "\n"});
  publish(server.port(), 2, "A0000000-0000-4000-8000-000000000000");
  EXPECT_EQ(exchange().error().kind, CLIError::Kind::transport);
}

}  // namespace
}  // namespace quorrel
