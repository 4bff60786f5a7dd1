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

using testing::request;
using testing::requestLine;

constexpr char kSecret[] = "6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";

class QuorrelCLIConnectionProcessorTest : public ::testing::Test {
 protected:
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
    std::optional<QuorrelCLIResponse> reply;
    processor.process(body, {}, [&](QuorrelCLIResponse response) { reply = std::move(response); });
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(QuorrelCLIResponse{});
  }

  ManualClock clock;
  std::vector<QuorrelCLIRequest> routed;
  int healthObservations = 0;
  QuorrelCLIConnectionProcessor processor = makeProcessor();
};

TEST_F(QuorrelCLIConnectionProcessorTest, RefusesInOrderEmptyUndecodableOtherVersionsAndWrongSecrets) {
  QuorrelCLIRequest versionOne = request("status", kSecret);
  versionOne.version = 1;
  QuorrelCLIRequest wrongSecret = request("health", std::string(kSecret).replace(35, 1, "8"));
  QuorrelCLIRequest shortSecret = request("health", std::string(kSecret).substr(0, 35));
  struct Case {
    const char* name;
    std::string body;
    std::string requestID;
    std::string code;
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", "unknown", "invalid_request", "request body is empty"},
      {"half JSON", R"({"version":2,"requestID":"R")", "unknown", "invalid_request", "request must be valid JSON"},
      {"too large", "{}", "unknown", "invalid_request", "request must be valid JSON"},
      {"missing command", R"({"version":2,"requestID":"R"})", "unknown", "invalid_request", "request must be valid JSON"},
      {"version 1 with the right secret", jsonText(versionOne.toJson()), "REQ-1", "unsupported_protocol",
       "supported protocol version is 2"},
      {"version 1 without a secret", R"({"version":1,"requestID":"V1","command":"health"})", "V1",
       "unsupported_protocol", "supported protocol version is 2"},
      {"health without a secret", jsonText(request("health").toJson()), "REQ-1", "unauthorized",
       "local CLI authorization failed"},
      {"health with a wrong secret", jsonText(wrongSecret.toJson()), "REQ-1", "unauthorized",
       "local CLI authorization failed"},
      {"health with a prefix of the secret", jsonText(shortSecret.toJson()), "REQ-1", "unauthorized",
       "local CLI authorization failed"},
  };
  for (const Case& testCase : cases) {
    const QuorrelCLIResponse reply = answer(testCase.body);
    EXPECT_EQ(reply, QuorrelCLIReplies::refusal(testCase.requestID, testCase.code, testCase.message,
                                                testing::sampleFastState(), testing::sampleInstance()))
        << testCase.name;
  }
  EXPECT_TRUE(routed.empty());
  EXPECT_EQ(healthObservations, 0);
}

TEST_F(QuorrelCLIConnectionProcessorTest, AnswersHealthItselfFromTheFastState) {
  const QuorrelCLIResponse reply = answer(jsonText(request("health", kSecret).toJson()));
  QuorrelCLIResponse expected;
  expected.version = 2;
  expected.requestID = "REQ-1";
  expected.ok = true;
  expected.code = "ok";
  expected.appRunning = true;
  expected.refreshRate = "relaxed";
  expected.safeModeEnabled = true;
  expected.instance = testing::sampleInstance();
  EXPECT_EQ(reply, expected);
  EXPECT_EQ(healthObservations, 1);
  EXPECT_TRUE(routed.empty());
}

TEST_F(QuorrelCLIConnectionProcessorTest, RoutesEveryOtherCommandAndStampsItsInstance) {
  const QuorrelCLIResponse reply = answer(jsonText(request("Health", kSecret).toJson()));
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0].command, "Health");
  EXPECT_EQ(reply.code, "routed");
  EXPECT_EQ(reply.instance, testing::sampleInstance());
  EXPECT_EQ(reply.operationDurationMilliseconds, 12.5);
}

TEST(QuorrelCLIReplies, WritesOneLineWithSortedKeys) {
  const std::string line = QuorrelCLIReplies::line(
      QuorrelCLIReplies::refusal("R", "unauthorized", "local CLI authorization failed", {"standard", false},
                                 testing::sampleInstance()));
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  std::vector<std::size_t> positions;
  for (const char* key : {"\"appRunning\"", "\"code\"", "\"instance\"", "\"message\"", "\"ok\"", "\"refreshRate\"",
                          "\"requestID\"", "\"safeModeEnabled\"", "\"version\"", "\"volumes\""}) {
    positions.push_back(line.find(key));
    EXPECT_NE(positions.back(), std::string::npos) << key;
  }
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << line;
}

}  // namespace
}  // namespace quorrel
