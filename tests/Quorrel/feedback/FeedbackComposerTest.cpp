/*
 * Checks the feedback message apart from any window: which destinations are accepted from the
 * build's settings, when an email link is offered, and what text is copied. The function that
 * opens the link is passed in, so a test can count the calls or make them fail without an email
 * app.
 */
#include "Quorrel/feedback/FeedbackComposer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace quorrel {
namespace {

TEST(FeedbackComposer, ReadsOnlyTheDestinationsTheBuildConfigures) {
  const auto read = [](nlohmann::json keys) { return FeedbackDestinations::read(BundleInfo(std::move(keys))); };
  EXPECT_EQ(read(nlohmann::json::object()), FeedbackDestinations{});
  // The site ends in a slash, yet the page addresses hold only one slash before "support" and
  // "privacy".
  EXPECT_EQ(read({{"QuorrelFeedbackAddress", "team@example.org"}, {"QuorrelSupportSiteURL", "https://example.org/"}}),
            (FeedbackDestinations{"team@example.org", "https://example.org/support", "https://example.org/privacy"}));
  // Refused in turn for a scheme other than https, no host, an empty host before a path, and a
  // space in the host.
  for (const char* site : {"http://example.org", "https://", "https:///x", "https://exa mple.org"}) {
    EXPECT_EQ(read({{"QuorrelSupportSiteURL", site}}).supportPageURL, std::nullopt) << site;
  }
  // The second address holds a line break, which could otherwise add a header line of its own to
  // the copied message.
  for (const char* address : {"no-at-sign", "a@b.org\nBcc: x@y.org", "<a@b.org>"}) {
    EXPECT_EQ(read({{"QuorrelFeedbackAddress", address}}).feedbackAddress, std::nullopt) << address;
  }
}

TEST(FeedbackComposer, OffersAnEmailLinkOnlyForAMessageOfAtMostSixThousandBytes) {
  FeedbackComposer composer({"team@example.org", std::nullopt, std::nullopt});
  int linksOpened = 0;
  const auto opens = [&](const std::string&) { return ++linksOpened, true; };
  const struct {
    std::string message;
    bool offered;
  } cases[] = {
      {"", true},
      {std::string(6000, 'a'), true},
      {std::string(6001, 'a'), false},
      {[] {
         // The euro sign takes three bytes in UTF-8, so 2001 of them make 6003 bytes. A limit that
         // counted characters would let this message through.
         std::string text;
         for (int index = 0; index < 2001; ++index) text += "€";
         return text;
       }(),
       false},
  };
  for (const auto& testCase : cases) {
    composer.message = testCase.message;
    // The counter runs on across the cases, so each case compares it with its own starting value.
    const int before = linksOpened;
    composer.openEmailApp(opens);
    EXPECT_EQ(linksOpened - before, testCase.offered ? 1 : 0) << testCase.message.size();
    EXPECT_EQ(composer.handoffMessage(),
              std::string(testCase.offered ? FeedbackComposer::openedText : FeedbackComposer::notOpenedText));
  }
  composer.message = "hello";
  composer.openEmailApp([](const std::string&) { return false; });
  EXPECT_EQ(composer.handoffMessage(), std::string(FeedbackComposer::notOpenedText)) << "the email app did not open";

  FeedbackComposer addressless({});
  addressless.openEmailApp(opens);
  EXPECT_EQ(addressless.handoffMessage(), std::string(FeedbackComposer::notOpenedText));
}

TEST(FeedbackComposer, CopiesAReadyToPasteMessage) {
  FeedbackComposer composer({"team@example.org", std::nullopt, std::nullopt});
  // With no message yet, the text still ends in the blank line that parts the headers from the
  // body.
  EXPECT_EQ(composer.clipboardText(), "To: team@example.org\nSubject: Quorrel feedback\n\n");
  composer.message = "Line one\nLine two";
  EXPECT_EQ(composer.clipboardText(), "To: team@example.org\nSubject: Quorrel feedback\n\nLine one\nLine two");
}

}  // namespace
}  // namespace quorrel
