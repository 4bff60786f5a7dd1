#include "Quorrel/cliservice/QuorrelCLIRequestFraming.h"

#include <gtest/gtest.h>

#include <string>

namespace quorrel {
namespace {

// A request line whose JSON text is exactly `length` bytes, padded in an unknown key.
std::string requestOfLength(std::size_t length) {
  const std::string head = R"({"version":2,"requestID":"R","command":"health","pad":")";
  const std::string tail = R"("})";
  return head + std::string(length - head.size() - tail.size(), 'x') + tail;
}

TEST(QuorrelCLIRequestFraming, TellsTheBodyAsSoonAsItCanAndNoSooner) {
  const std::string complete = R"({"version":2,"requestID":"R","command":"health"})";
  struct Case {
    const char* name;
    std::string received;
    bool endOfInput;
    std::optional<std::string> body;
  };
  const Case cases[] = {
      {"line", complete + "\n", false, complete},
      {"second request after the line is ignored", complete + "\n" + complete + "\n", false, complete},
      {"complete JSON without a line feed", complete, false, complete},
      {"half a request waits for more", complete.substr(0, 20), false, std::nullopt},
      {"half a request at the end of input", complete.substr(0, 20), true, complete.substr(0, 20)},
      {"JSON that is no request waits for more", R"({"version":2})", false, std::nullopt},
      {"nothing at the end of input", "", true, ""},
      {"an empty line", "\n", false, ""},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(QuorrelCLIRequestFraming::body(testCase.received, testCase.endOfInput), testCase.body) << testCase.name;
  }
}

TEST(QuorrelCLIRequestFraming, RefusesMoreThanSixtyFourKibibytesBeforeTheLineFeed) {
  const std::string largest = requestOfLength(65'535);
  EXPECT_EQ(QuorrelCLIRequestFraming::body(largest + "\n", false), largest);

  const std::string tooLarge = requestOfLength(65'536);
  EXPECT_EQ(QuorrelCLIRequestFraming::body(tooLarge + "\n", false), "{}");
  // Bytes after the line feed count too: whatever arrived with it.
  EXPECT_EQ(QuorrelCLIRequestFraming::body(largest + "\n" + "xx", false), "{}");
  // Without a line feed the limit ends the wait for one.
  EXPECT_EQ(QuorrelCLIRequestFraming::body(std::string(65'537, ' '), false), "{}");
}

}  // namespace
}  // namespace quorrel
