/*
 * Checks how raw request bodies become replies in the connection processor: which ones are
 * refused, which are answered on the spot and which are handed to the route callback. Each test
 * builds a request, proves it with the shared secret, port and nonce, and passes its JSON text to
 * answer(), which returns the reply and records whether the processor counted the request as
 * proven. The fixture's callbacks record routed requests and health observations, so a test can
 * also show that something did not happen. A final test checks the text form of a reply.
 */
#include "Quorrel/cliservice/QuorrelCLIConnectionProcessor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/cliservice/CLIServiceTestSupport.h"

namespace quorrel {
namespace {

using testing::proven;
using testing::request;

// Shared by the processor and the request helpers; a proof made with any other value would be
// refused.
constexpr char kSecret[] = "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";

class QuorrelCLIConnectionProcessorTest : public ::testing::Test {
 protected:
  // Stands in for the app behind the processor. The route callback replies at once, with another
  // instance and a duration of 12.5, so that a test can see which fields the processor overwrites
  // and which it passes on.
  QuorrelCLIConnectionProcessor makeProcessor() {
    return QuorrelCLIConnectionProcessor(
        kSecret, testing::sampleInstance(),
        [this](QuorrelCLIRequest routedRequest, std::stop_token, QuorrelCLIReply reply) {
          routed.push_back(routedRequest);
          QuorrelCLIResponse response = QuorrelCLIReplies::reply(routedRequest.requestID, true, "routed",
                                                                 testing::sampleFastState(), testing::sampleInstance("other"));
          response.operationDurationMilliseconds = 12.5;
          reply(std::move(response));
        },
        [] { return testing::sampleFastState(); }, [this](double) { ++healthObservations; }, clock);
  }

  // The reply to `body`, which must come at once.
  QuorrelCLIResponse answer(std::string_view body) {
    // The callback writes to a local variable by reference, so it must run before this method
    // returns. The return value of process() is kept apart from the reply, in lastProven. If no
    // reply came, the test fails and continues with an empty response.
    std::optional<QuorrelCLIResponse> reply;
    lastProven = processor.process(body, kPort, {}, [&](QuorrelCLIResponse response) { reply = std::move(response); });
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(QuorrelCLIResponse{});
  }

  // Part of every proof: a request proven for one port is refused on another.
  static constexpr std::uint16_t kPort = 4711;
  ManualClock clock;
  std::vector<QuorrelCLIRequest> routed;
  int healthObservations = 0;
  bool lastProven = false;
  // Must stay the last member. Members are initialised in the order they are declared, and
  // makeProcessor() uses the clock and captures this for callbacks that touch the fields above.
  QuorrelCLIConnectionProcessor processor = makeProcessor();
};

// Refusals come before anything proves the secret, so they say nothing about the app: no
// instance, no settings.
TEST_F(QuorrelCLIConnectionProcessorTest, RefusesInOrderAndBareEmptyUndecodableOtherVersionsAndUnprovenRequests) {
  QuorrelCLIRequest versionOne = proven(request("status"), kSecret, kPort);
  // The version is changed after the proof is made, so the request is refused for its version
  // although it carries a proof.
  versionOne.version = 1;
  QuorrelCLIRequest wrongProof = proven(request("health"), kSecret, kPort);
  // Swaps the last character for a different one whatever it was: '0' becomes '1' and anything
  // else becomes '0'. The proof keeps its length and is certain to be wrong.
  wrongProof.authorization->back() = wrongProof.authorization->back() == '0' ? '1' : '0';
  QuorrelCLIRequest otherNonce = proven(request("health"), kSecret, kPort);
  // The proof still belongs to the old nonce, so the two no longer match.
  otherNonce.nonce = QuorrelCLIExchangeProof::newNonce();
  QuorrelCLIRequest withoutNonce = proven(request("health"), kSecret, kPort);
  withoutNonce.nonce.reset();
  struct Case {
    const char* name;
    std::string body;
    std::string requestID;
    std::string code;
    std::string message;
  };
  // The cases follow the order of the checks: empty body, JSON that can't be decoded, version,
  // proof. The request ID is echoed only when decoding succeeds, so the body that has the ID "R"
  // but no command is answered with "unknown". Version comes before proof: "V1" carries no
  // authorization at all and is still told about the protocol, not about authorization.
  const Case cases[] = {
      {"empty", "", "unknown", "invalid_request", "request body is empty"},
      {"half JSON", R"({"version":2,"requestID":"R")", "unknown", "invalid_request", "request must be valid JSON"},
      {"too large", "{}", "unknown", "invalid_request", "request must be valid JSON"},
      {"missing command", R"({"version":2,"requestID":"R"})", "unknown", "invalid_request", "request must be valid JSON"},
      {"version 1 with the right proof", jsonText(versionOne.toJson()), "REQ-1", "unsupported_protocol",
       "supported protocol version is 2"},
      {"version 1 without a secret", R"({"version":1,"requestID":"V1","command":"health"})", "V1",
       "unsupported_protocol", "supported protocol version is 2"},
      {"health without a proof", jsonText(request("health").toJson()), "REQ-1", "unauthorized",
       "local CLI authorization failed"},
      {"health with the secret itself", jsonText(request("health", kSecret).toJson()), "REQ-1", "unauthorized",
       "local CLI authorization failed"},
      {"health with a wrong proof", jsonText(wrongProof.toJson()), "REQ-1", "unauthorized",
       "local CLI authorization failed"},
      {"health with the proof of another nonce", jsonText(otherNonce.toJson()), "REQ-1", "unauthorized",
       "local CLI authorization failed"},
      {"health without its nonce", jsonText(withoutNonce.toJson()), "REQ-1", "unauthorized",
       "local CLI authorization failed"},
      {"health proven for another port", jsonText(proven(request("health"), kSecret, kPort + 1).toJson()), "REQ-1",
       "unauthorized", "local CLI authorization failed"},
  };
  for (const Case& testCase : cases) {
    const QuorrelCLIResponse reply = answer(testCase.body);
    // Compares the whole reply, so any additional field in a refusal fails the test, even one the
    // next check doesn't list.
    EXPECT_EQ(reply, QuorrelCLIReplies::unprovenRefusal(testCase.requestID, testCase.code, testCase.message))
        << testCase.name;
    EXPECT_FALSE(reply.instance || reply.refreshRate || reply.safeModeEnabled || reply.proof) << testCase.name;
    EXPECT_FALSE(lastProven) << testCase.name;
  }
  // Refused requests must leave no trace: none reached the route callback and none counted as a
  // health observation, although most of them ask for health.
  EXPECT_TRUE(routed.empty());
  EXPECT_EQ(healthObservations, 0);
}

TEST_F(QuorrelCLIConnectionProcessorTest, AnswersHealthItselfFromTheFastStateWithTheProofOfItsNonce) {
  const QuorrelCLIRequest sent = proven(request("health"), kSecret, kPort);
  const QuorrelCLIResponse reply = answer(jsonText(sent.toJson()));
  QuorrelCLIResponse expected;
  expected.version = 2;
  expected.requestID = "REQ-1";
  expected.ok = true;
  expected.code = "ok";
  expected.appRunning = true;
  expected.refreshRate = "relaxed";
  expected.safeModeEnabled = true;
  expected.instance = testing::sampleInstance();
  // Computed from the same secret and port and the nonce the client sent, which lets the client
  // check that the reply answers its own request.
  expected.proof = QuorrelCLIExchangeProof::replyProof(kSecret, kPort, *sent.nonce);
  EXPECT_EQ(reply, expected);
  // If the two were equal, a reply could be made by echoing the request, without knowing the
  // secret.
  EXPECT_NE(*reply.proof, *sent.authorization) << "the reply's proof is not the request's";
  EXPECT_TRUE(lastProven);
  EXPECT_EQ(healthObservations, 1);
  // Health is answered without the route callback, so it doesn't depend on whatever handles the
  // other commands.
  EXPECT_TRUE(routed.empty());
}

TEST_F(QuorrelCLIConnectionProcessorTest, RoutesEveryOtherCommandAndStampsItsInstanceAndProof) {
  // The capital letter matters: commands are matched exactly, so this is not the built-in health
  // command and goes to the route callback like any other name.
  const QuorrelCLIRequest sent = proven(request("Health"), kSecret, kPort);
  const QuorrelCLIResponse reply = answer(jsonText(sent.toJson()));
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].command, "Health");
  EXPECT_EQ(reply.code, "routed");
  // The route callback replied as instance "other", so this shows that the processor puts its own
  // instance in place of the one it was given.
  EXPECT_EQ(reply.instance, testing::sampleInstance());
  // The duration set by the route callback survives the stamping.
  EXPECT_EQ(reply.operationDurationMilliseconds, 12.5);
  EXPECT_TRUE(testing::provesNonce(reply, sent, kSecret, kPort));
  EXPECT_TRUE(lastProven);
}

TEST(QuorrelCLIReplies, WritesOneLineWithSortedKeys) {
  const std::string line = QuorrelCLIReplies::line(
      QuorrelCLIReplies::refusal("R", "unauthorized", "local CLI authorization failed", {"standard", false},
                                 testing::sampleInstance()));
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  // The first newline is also the last character, so the reply is exactly one line and a reader
  // can use the newline as its end.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  std::vector<std::size_t> positions;
  // Listed in alphabetical order with their quotes, so that a short key such as "ok" can't match
  // inside a longer word. Each key must be found, and the positions must rise in the same order.
  for (const char* key : {"\"appRunning\"", "\"code\"", "\"instance\"", "\"message\"", "\"ok\"", "\"refreshRate\"",
                          "\"requestID\"", "\"safeModeEnabled\"", "\"version\"", "\"volumes\""}) {
    positions.push_back(line.find(key));
    EXPECT_NE(positions.back(), std::string::npos) << key;
  }
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << line;
}

}  // namespace
}  // namespace quorrel
