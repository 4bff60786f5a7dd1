#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "cli/ServiceClient.h"
#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"
#include "core/cliprotocol/QuorrelCLIExchangeProof.h"
#include "platform/json/JsonReader.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

constexpr char kSecret[] = "secret";
// Where a scripted reply carries the proof of the request's nonce under kSecret.
constexpr std::string_view kProofMark = "@PROOF@";
// Where it carries the request's own proof, as a process that only echoes would.
constexpr std::string_view kEchoMark = "@ECHO@";

const std::string acceptedReply =
    R"({"version":2,"requestID":"R","ok":true,"code":"healthy","appRunning":true,"volumes":[],"proof":"@PROOF@"})";

// A loopback server on "::1" that closes its first `turnAway` connections without a reply, then
// accepts `served` more, one at a time: reads the request line, answers with `script` (written in
// the given pieces, the proof mark replaced) and closes unless told to stay silent and open.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<std::string> script, bool holdOpen = false, int turnAway = 0, int served = 1) {
    listener_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin6_port);
    thread_ = std::thread([this, script = std::move(script), holdOpen, turnAway, served] {
      for (int turned = 0; turned < turnAway; ++turned) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        ::close(connection);
      }
      for (int index = 0; index < served; ++index) {
        if (!serve(script, holdOpen)) return;
      }
    });
  }
  ~ScriptedServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }
  // The request line the client sent last, and every line; read after the exchange.
  const std::string& requestLine() const { return requestLines_.back(); }
  const std::vector<std::string>& requestLines() const { return requestLines_; }

 private:
  bool serve(std::vector<std::string> script, bool holdOpen) {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return false;
    std::string& line = requestLines_.emplace_back();
    char byte = 0;
    while (::recv(connection, &byte, 1, 0) == 1 && byte != '\n') line += byte;
    const auto sent = parseJson(line);
    const std::string nonce = sent && sent->contains("nonce") ? (*sent)["nonce"].get<std::string>() : "";
    const std::string authorization =
        sent && sent->contains("authorization") ? (*sent)["authorization"].get<std::string>() : "";
    for (auto& piece : script) {
      if (const auto mark = piece.find(kProofMark); mark != std::string::npos) {
        piece.replace(mark, kProofMark.size(), QuorrelCLIExchangeProof::replyProof(kSecret, port_, nonce));
      }
      if (const auto mark = piece.find(kEchoMark); mark != std::string::npos) {
        piece.replace(mark, kEchoMark.size(), authorization);
      }
      ::send(connection, piece.data(), piece.size(), MSG_NOSIGNAL);
    }
    if (holdOpen) {
      ::recv(connection, &byte, 1, 0);  // until the client gives up and closes
    }
    ::close(connection);
    return true;
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::vector<std::string> requestLines_;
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
    descriptor.authorization = kSecret;
    if (instance) descriptor.instance = QuorrelCLIInstanceIdentity{*instance, ::getpid()};
    // Written directly so that foreign versions can be planted too.
    directory_.writeFile("cli-v1.json", descriptor.toJson().dump());
    ::chmod((directory_ / "cli-v1.json").c_str(), 0600);
  }
  std::expected<QuorrelCLIResponse, CLIError> exchange(std::chrono::milliseconds timeout = 5s) {
    return ServiceClient::send(healthRequest(), directory_.path(), timeout, kQuickRetries);
  }
  static constexpr ServiceClient::RetryPolicy kQuickRetries{3, 1ms};
  testing::TemporaryDirectory directory_;
};

TEST_F(ServiceClientTest, SendsOneProvenLineWithoutTheSecretAndDecodesOnlyTheFirstReplyLine) {
  ScriptedServer server({acceptedReply.substr(0, 10), acceptedReply.substr(10) + "\n{garbage after the line\n"});
  publish(server.port());
  const auto reply = exchange();
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(reply->code, "healthy");
  EXPECT_EQ(reply->proof, std::nullopt) << "checked, then dropped";
  const auto sent = parseJson(server.requestLine());
  ASSERT_TRUE(sent);
  EXPECT_EQ(server.requestLine().find(kSecret), std::string::npos) << "whoever listens never reads the secret";
  const std::string nonce = (*sent)["nonce"];
  EXPECT_EQ(nonce.size(), 32u);
  EXPECT_EQ((*sent)["authorization"], QuorrelCLIExchangeProof::requestProof(kSecret, server.port(), nonce));
  EXPECT_EQ((*sent)["command"], "health");
}

// What a process that took over the port of an app that died answers: it has read no secret, so
// whatever it says is refused, and the process the endpoint names is named.
TEST_F(ServiceClientTest, RefusesRepliesThatDoNotProveTheNonce) {
  const std::string forged =
      R"({"version":2,"requestID":"R","ok":true,"code":"ok","appRunning":true,"volumes":[],"safeModeEnabled":true)";
  const std::string cases[] = {
      forged + "}\n",
      forged + R"(,"proof":"0000000000000000000000000000000000000000000000000000000000000000"})" + "\n",
      R"({"version":2,"requestID":"R","ok":false,"code":"unauthorized","appRunning":true,"volumes":[]})" "\n",
  };
  for (const std::string& reply : cases) {
    ScriptedServer server({reply});
    publish(server.port(), 2, "A0000000-0000-4000-8000-000000000000");
    const auto outcome = exchange();
    ASSERT_FALSE(outcome) << reply;
    EXPECT_EQ(outcome.error().kind, CLIError::Kind::transport);
    EXPECT_EQ(outcome.error().message,
              "Refused the reply on port " + std::to_string(server.port()) +
                  ": the process answering there could not prove that it is the Quorrel that published the endpoint. "
                  "Its endpoint names process " + std::to_string(::getpid()) +
                  ", which runs quorrel_cli_tests. Quorrel may have quit without cleaning up; start Quorrel, then retry.");
  }
  // The request's own proof echoed back proves nothing.
  ScriptedServer echo({forged + R"(,"proof":"@ECHO@"})" + "\n"});
  publish(echo.port());
  EXPECT_EQ(exchange().error().kind, CLIError::Kind::transport);
}

// A connection closed before a byte of reply was turned away, not answered emptily.
TEST_F(ServiceClientTest, ConnectionsClosedWithoutAReplyAreTriedAgainThenReportedBusy) {
  {
    ScriptedServer server({acceptedReply + "\n"}, false, 2);
    publish(server.port());
    const auto reply = exchange();
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(reply->code, "healthy");
  }
  ScriptedServer server({acceptedReply + "\n"}, false, 3);
  publish(server.port());
  EXPECT_EQ(exchange().error(),
            CLIError::transport("Quorrel is running but its CLI service is busy: it closed the connection without a "
                                "reply 3 times. Retry shortly."));
}

TEST_F(ServiceClientTest, FramingFailuresHaveTheirMessages) {
  const std::vector<std::pair<std::vector<std::string>, std::expected<std::string, std::string>>> cases{
      {{acceptedReply}, "healthy"},  // no line feed, then close: the whole is the reply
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
    // The bound decides this case, not the clock: a loaded machine may take seconds to pass 32 MiB.
    EXPECT_EQ(exchange(60s).error(), CLIError::transport("Quorrel response exceeded the 32 MiB safety bound."));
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

// A process that took over the port of an app that died cannot prove the nonce, so it never reads
// what the user asked for; the app proves itself first, then gets the request.
TEST_F(ServiceClientTest, ARequestIsSentOnlyAfterTheAppProvedItself) {
  QuorrelCLIRequest start = healthRequest();
  start.command = "scan.start";
  start.rootPath = "/home/me/private-project";
  {
    ScriptedServer squatter({R"({"version":2,"requestID":"R","ok":true,"code":"healthy","appRunning":true,"volumes":[]})"
                             "\n"},
                            false, 0, 2);
    publish(squatter.port());
    EXPECT_EQ(ServiceClient::send(start, directory_.path(), 5s, kQuickRetries).error().kind,
              CLIError::Kind::transport);
    ASSERT_EQ(squatter.requestLines().size(), 1u);
    EXPECT_EQ((*parseJson(squatter.requestLine()))["command"], "health");
    EXPECT_EQ(squatter.requestLine().find("private-project"), std::string::npos);
  }
  ScriptedServer app({acceptedReply + "\n"}, false, 0, 2);
  publish(app.port());
  ASSERT_TRUE(ServiceClient::send(start, directory_.path(), 5s, kQuickRetries));
  ASSERT_EQ(app.requestLines().size(), 2u);
  EXPECT_EQ((*parseJson(app.requestLines()[0]))["command"], "health");
  EXPECT_EQ((*parseJson(app.requestLines()[1]))["rootPath"], "/home/me/private-project");
}

TEST_F(ServiceClientTest, ReplyFromAnotherInstanceIsRefusedAsStale) {
  const std::string answeredBy =
      R"({"version":2,"requestID":"R","ok":true,"code":"healthy","appRunning":true,"volumes":[],)"
      R"("proof":"@PROOF@","instance":{"instanceID":"B0000000-0000-4000-8000-000000000000","processID":7}})";
  ScriptedServer server({answeredBy + "\n"});
  publish(server.port(), 2, "A0000000-0000-4000-8000-000000000000");
  EXPECT_EQ(exchange().error().kind, CLIError::Kind::transport);
}

}  // namespace
}  // namespace quorrel
