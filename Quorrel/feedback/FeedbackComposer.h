#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bundle/BundleInfo.h"

namespace quorrel {

// Where feedback and the makers' pages are, as the build configures them (bundle keys, from the
// options QUORREL_FEEDBACK_ADDRESS and QUORREL_SUPPORT_SITE_URL: "QuorrelFeedbackAddress" and
// "QuorrelSupportSiteURL", an https site). Nothing is invented: a build without them offers no
// email link, and its support and privacy pages are the help book's.
struct FeedbackDestinations {
  std::optional<std::string> feedbackAddress;
  std::optional<std::string> supportPageURL;    // the site + "/support"
  std::optional<std::string> privacyPolicyURL;  // the site + "/privacy"

  static FeedbackDestinations read(const BundleInfo& bundle);
  friend bool operator==(const FeedbackDestinations&, const FeedbackDestinations&) = default;
};

// What the feedback window holds and says: the message being written and the line shown after
// the user hands it to an email app or copies it. The app sends nothing itself.
class FeedbackComposer {
 public:
  static constexpr std::string_view subject = "Quorrel feedback";
  // Longer messages (UTF-8 bytes, as written) are not put into an email link.
  static constexpr std::size_t maximumLinkMessageBytes = 6000;
  static constexpr std::string_view copiedText = "Message copied. Paste it into any email app when you're ready.";
  static constexpr std::string_view openedText = "Didn't your email app open? Copy the message instead.";
  static constexpr std::string_view notOpenedText =
      "Your email app did not open, or the message is too long for an email link. Copy the message instead.";

  explicit FeedbackComposer(FeedbackDestinations destinations) : destinations_(std::move(destinations)) {}

  const FeedbackDestinations& destinations() const { return destinations_; }

  std::string message;
  const std::optional<std::string>& handoffMessage() const { return handoffMessage_; }

  // The ready-to-paste message: "To:" and "Subject:" lines, a blank line, then the message.
  std::string clipboardText() const;
  // Call once the clipboard holds `clipboardText()`.
  void noteCopied() { handoffMessage_ = std::string(copiedText); }
  // Hands a message short enough for a link to `openMailLink` (which builds the mailto link of
  // the feedback address, subject and message and answers whether the email app took it).
  void openEmailApp(const std::function<bool(const std::string& message)>& openMailLink);

 private:
  FeedbackDestinations destinations_;
  std::optional<std::string> handoffMessage_;
};

}  // namespace quorrel
