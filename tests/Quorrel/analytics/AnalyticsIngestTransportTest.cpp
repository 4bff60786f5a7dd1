/*
 * Drives the ingest transport over real sockets against a loopback server and checks what is sent,
 * how replies are classed and how endpoints are formed. Most tests start a server, point a
 * transport at its base address, set a reply, send a batch and compare the result with the
 * requests the server logged. A blocking helper turns the completion callback into a return value.
 * Clock and fallback identifier are fixed through the options, which makes receipts comparable as
 * whole values. The endpoint tests at the end need no server.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <future>

#include "Quorrel/analytics/AnalyticsIngestTransport.h"
#include "tests/Quorrel/analytics/AnalyticsTestSignals.h"
#include "tests/Quorrel/analytics/LoopbackHttpServer.h"

namespace quorrel {
namespace {

using testing::LoopbackHttpServer;

// The index must be a single digit: the literal holds eleven of the last group's twelve digits, so
// 10 would give thirteen and no longer be a UUID. The same index is used again to rebuild the text
// a request should contain, so the result has to be the same at each call.
std::string signalText(int index) {
  return testing::encodedSignal(AnalyticsEvent{AnalyticsEvent::AppLaunched{}},
                                *Uuid::fromText("00000000-0000-4000-8000-00000000000" + std::to_string(index)))
      .canonicalJSON;
}

// Both callbacks return constants, so a receipt's time and fallback identifier are known in
// advance. The timeout is a parameter because the test with a silent server has to wait it out.
AnalyticsIngestTransport::Options testOptions(double timeoutSeconds = 10) {
  return {timeoutSeconds, [] { return testing::timestampAtSeconds(1'765'800'000); },
          [] { return std::string("fallback-id"); }};
}

// Blocks the calling thread until the completion has run, so the transport must answer from
// another thread or from inside send. The 30 seconds lie well beyond the 10 second default
// timeout, so a timeout of the transport itself arrives as a normal result, and only a missing
// answer is reported as a failure.
AnalyticsTransport::Result sendAndWait(AnalyticsTransport& transport, std::vector<std::string> signals) {
  std::promise<AnalyticsTransport::Result> promise;
  auto future = promise.get_future();
  transport.send(std::move(signals), [&promise](AnalyticsTransport::Result result) { promise.set_value(result); });
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the transport never answered";
    return std::unexpected(AnalyticsTransportError{});
  }
  return future.get();
}

// The value carries whatever detail goes with the code: the index of the bad signal, the HTTP
// status or the network code. It stays 0 for codes without one.
AnalyticsTransportError error(AnalyticsTransportErrorCode code, std::int64_t value = 0) { return {code, value}; }

TEST(AnalyticsIngestTransportTest, RefusesEmptyAndNonCanonicalBatchesBeforeAnyRequest) {
  LoopbackHttpServer server;
  AnalyticsIngestTransport transport(AnalyticsIngestEndpoint::atBase("quorrel", server.base()), testOptions());
  EXPECT_EQ(sendAndWait(transport, {}), std::unexpected(error(AnalyticsTransportErrorCode::emptyBatch)));
  std::string spaced = signalText(3);
  // A space after the first colon keeps the JSON valid but changes its bytes, so only a check for
  // the canonical form can refuse it. It is the third signal, hence the zero-based index 2 in the
  // expected error.
  spaced.insert(spaced.find(':') + 1, " ");
  EXPECT_EQ(sendAndWait(transport, {signalText(1), signalText(2), spaced}),
            std::unexpected(error(AnalyticsTransportErrorCode::invalidCanonicalPayload, 2)));
  // Covers both sends above: one bad signal holds back the whole batch, including the two good
  // ones before it.
  EXPECT_TRUE(server.requests().empty());
}

TEST(AnalyticsIngestTransportTest, PostsTheSignalsByteForByteToTheNamespacePath) {
  LoopbackHttpServer server;
  AnalyticsIngestTransport transport(AnalyticsIngestEndpoint::atBase("quorrel.app", server.base()), testOptions());
  const auto receipt = sendAndWait(transport, {signalText(1), signalText(2)});
  ASSERT_TRUE(receipt) << receipt.error().message();
  // The server's default reply carries no request identifier, so the receipt falls back to the one
  // from the options, and its time comes from the injected clock.
  EXPECT_EQ(*receipt, (AnalyticsTransportReceipt{"fallback-id", testing::timestampAtSeconds(1'765'800'000)}));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_TRUE(requests[0].head.starts_with("POST /v2/namespace/quorrel.app/ HTTP/1.1\r\n")) << requests[0].head;
  EXPECT_NE(requests[0].head.find("\r\nContent-Type: application/json; charset=utf-8"), std::string::npos);
  // The stored texts are joined into an array as they are. Parsing and writing them again could
  // change bytes even if the meaning stayed the same.
  EXPECT_EQ(requests[0].body, "[" + signalText(1) + "," + signalText(2) + "]");
}

TEST(AnalyticsIngestTransportTest, TakesTheBatchIdentifierFromTheFirstHeaderPresent) {
  // The order of preference is fixed and does not follow the order on the wire: the TelemetryDeck
  // header wins although it comes second in the first row. Names match in any case. A header that
  // is present but empty still counts, so the third row gives an empty identifier and not
  // "second".
  const struct {
    std::string headers;
    std::string batchID;
  } cases[] = {
      {"X-Request-ID: second\r\nX-TelemetryDeck-Request-ID: first\r\n", "first"},
      {"x-request-id: second\r\n", "second"},
      {"X-TELEMETRYDECK-REQUEST-ID:\r\nx-request-id: second\r\n", ""},
      {"", "fallback-id"},
  };
  LoopbackHttpServer server;
  AnalyticsIngestTransport transport(AnalyticsIngestEndpoint::atBase("quorrel", server.base()), testOptions());
  for (const auto& entry : cases) {
    server.setReply(LoopbackHttpServer::reply(200, entry.headers));
    const auto receipt = sendAndWait(transport, {signalText(1)});
    ASSERT_TRUE(receipt) << entry.headers;
    EXPECT_EQ(receipt->batchID, entry.batchID) << entry.headers;
  }
}

TEST(AnalyticsIngestTransportTest, SortsReplyStatusesIntoAcceptedTransientAndPermanent) {
  using enum AnalyticsTransportErrorCode;
  // Rows sit on both sides of each change of class. Within the 4xx range only 408, 425 and 429 are
  // expected to be transient, which is why their neighbours 409 and 426 are listed too. An empty
  // failure means accepted.
  const struct {
    int status;
    std::optional<AnalyticsTransportErrorCode> failure;
  } cases[] = {
      {199, permanentHTTPStatus},
      {200, {}},
      {204, {}},
      {299, {}},
      {300, permanentHTTPStatus},
      {301, permanentHTTPStatus},
      {400, permanentHTTPStatus},
      {401, permanentHTTPStatus},
      {404, permanentHTTPStatus},
      {408, transientHTTPStatus},
      {409, permanentHTTPStatus},
      {425, transientHTTPStatus},
      {426, permanentHTTPStatus},
      {429, transientHTTPStatus},
      {500, transientHTTPStatus},
      {599, transientHTTPStatus},
      {600, permanentHTTPStatus},
  };
  LoopbackHttpServer server;
  AnalyticsIngestTransport transport(AnalyticsIngestEndpoint::atBase("quorrel", server.base()), testOptions());
  for (const auto& entry : cases) {
    const auto expected =
        entry.failure
            ? std::expected<void, AnalyticsTransportError>(std::unexpected(error(*entry.failure, entry.status)))
            : std::expected<void, AnalyticsTransportError>();
    // The pure function is checked for each row, including 199, which cannot be tried as a final
    // reply over the socket.
    EXPECT_EQ(analyticsReplyStatus(entry.status), expected) << entry.status;
    // A 1xx line is an interim reply on the wire; the final status decides.
    if (entry.status < 200) {
      continue;
    }
    // A redirect names a place to go; it must be reported, never followed.
    server.setReply(LoopbackHttpServer::reply(entry.status, "Location: " + server.base() + "/elsewhere\r\n"));
    const auto result = sendAndWait(transport, {signalText(1)});
    EXPECT_EQ(result.has_value(), !entry.failure) << entry.status;
    if (entry.failure && !result) {
      EXPECT_EQ(result.error(), error(*entry.failure, entry.status));
    }
  }
  // One request for each row except the skipped 199, so 17 rows give 16 requests. A followed
  // redirect or a retry inside the transport would raise the number.
  EXPECT_EQ(server.requests().size(), std::size(cases) - 1);
}

TEST(AnalyticsIngestTransportTest, EndsWithoutAReplyAsANetworkFailureWithItsCode) {
  using enum AnalyticsTransportErrorCode;
  std::string refusedBase;
  {
    // The server lives only in this block; once it is gone, its address remains but nothing
    // listens there, and connecting is refused.
    LoopbackHttpServer closed;
    refusedBase = closed.base();
  }
  AnalyticsIngestTransport refused(AnalyticsIngestEndpoint::atBase("quorrel", refusedBase), testOptions());
  EXPECT_EQ(sendAndWait(refused, {signalText(1)}),
            std::unexpected(error(network, AnalyticsNetworkCode::cannotConnectToHost)));

  LoopbackHttpServer server;
  // Half a second keeps the wait for the silent server short.
  AnalyticsIngestTransport transport(AnalyticsIngestEndpoint::atBase("quorrel", server.base()), testOptions(0.5));
  server.setSilent();
  EXPECT_EQ(sendAndWait(transport, {signalText(1)}), std::unexpected(error(network, AnalyticsNetworkCode::timedOut)));
  // Promises 100 bytes but delivers the 4 of "part", so the reply breaks off after a good status
  // line. A 200 alone must not count as accepted.
  server.setReply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
  EXPECT_EQ(sendAndWait(transport, {signalText(1)}),
            std::unexpected(error(network, AnalyticsNetworkCode::networkConnectionLost)));
  server.setReply("this is not HTTP at all\r\n\r\n");
  const auto garbage = sendAndWait(transport, {signalText(1)});
  ASSERT_FALSE(garbage);
  // Only the kind of failure is checked here, not the network code that goes with it.
  EXPECT_EQ(garbage.error().code, network);
}

TEST(AnalyticsIngestTransportTest, UnconfiguredTransportFailsWithoutARequest) {
  // The namespace is well formed, but the empty host makes the endpoint an error. The transport
  // can be built from that error all the same and reports it at each send.
  AnalyticsIngestTransport transport(AnalyticsIngestEndpoint::make("not-configured", ""), testOptions());
  EXPECT_EQ(sendAndWait(transport, {signalText(1)}),
            std::unexpected(error(AnalyticsTransportErrorCode::invalidNamespace)));
}

TEST(AnalyticsIngestEndpointTest, AcceptsOnlyDottedWordsOfAsciiUpTo128Characters) {
  // The 128 and 129 character rows mark the length limit. Each dot needs a word on both sides, so
  // leading, trailing and doubled dots fail. The accented letter is two bytes outside ASCII, and a
  // slash would add a segment to the URL path.
  const struct {
    std::string ns;
    bool valid;
  } cases[] = {
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
      {"", false},
      {"a..b", false},
      {".a", false},
      {"a.", false},
      {"a b", false},
      {"caf\xC3\xA9", false},
      {"a/b", false},
      {"quorrel", true},
      {"a.b-c_d.9", true},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(AnalyticsIngestEndpoint::isValidNamespace(entry.ns), entry.valid) << entry.ns;
    // The host is valid in each row, so whether an endpoint is made depends on the namespace
    // alone.
    EXPECT_EQ(AnalyticsIngestEndpoint::make(entry.ns, "ingest.example").has_value(), entry.valid) << entry.ns;
  }
}

TEST(AnalyticsIngestEndpointTest, FormsOnlyHttpsUrlsFromTheIngestHost) {
  const auto endpoint = AnalyticsIngestEndpoint::make("quorrel.app", "ingest.example");
  ASSERT_TRUE(endpoint);
  EXPECT_EQ(endpoint->url, "https://ingest.example/v2/namespace/quorrel.app/");
  EXPECT_EQ(endpoint->host, "ingest.example");
  // Each of these would change the shape of the URL or leave it without a host. A bad host is
  // reported with the same code as a bad namespace.
  for (const std::string host : {"", "a/b", "http://x", "x:", "x y"}) {
    EXPECT_EQ(AnalyticsIngestEndpoint::make("quorrel", host),
              std::unexpected(error(AnalyticsTransportErrorCode::invalidNamespace)))
        << host;
  }
}

}  // namespace
}  // namespace quorrel
