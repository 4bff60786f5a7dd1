/*
 * Checks the configured address and site, then composes the message and records how handing it
 * over went. A value that fails its check stays unset, and the rest of the code treats that as not
 * configured.
 */
#include "Quorrel/feedback/FeedbackComposer.h"

#include <algorithm>

namespace quorrel {

namespace {

// The site as "https://host[/path]" without a trailing "/"; nothing for any other text.
std::optional<std::string> httpsSite(std::optional<std::string> text) {
  constexpr std::string_view scheme = "https://";
  // The unsigned parameter keeps UTF-8 bytes from 0x80 up from comparing as negative and being
  // refused as control characters.
  if (!text || !text->starts_with(scheme) ||
      std::ranges::any_of(*text, [](unsigned char c) { return c <= ' ' || c == 0x7f; })) {
    return std::nullopt;
  }
  if (text->size() == scheme.size() || (*text)[scheme.size()] == '/') {
    return std::nullopt;  // no host
  }
  while (text->ends_with('/')) {
    text->pop_back();
  }
  return text;
}

}  // namespace

FeedbackDestinations FeedbackDestinations::read(const BundleInfo& bundle) {
  FeedbackDestinations destinations;
  const std::optional<std::string> address = bundle.stringValue("QuorrelFeedbackAddress");
  if (address && address->find('@') != std::string::npos && address->find_first_of(" \t\r\n<>") == std::string::npos) {
    destinations.feedbackAddress = address;
  }
  if (const auto site = httpsSite(bundle.stringValue("QuorrelSupportSiteURL"))) {
    destinations.supportPageURL = *site + "/support";
    destinations.privacyPolicyURL = *site + "/privacy";
  }
  return destinations;
}

std::string FeedbackComposer::clipboardText() const {
  return "To: " + destinations_.feedbackAddress.value_or("") + "\nSubject: " + std::string(subject) + "\n\n" + message;
}

void FeedbackComposer::openEmailApp(const std::function<bool(const std::string& message)>& openMailLink) {
  // The order matters: the callback runs only when there is an address, so it may dereference it.
  // A message of 6000 bytes still goes out, one of 6001 does not.
  const bool opened = destinations_.feedbackAddress && message.size() <= maximumLinkMessageBytes && openMailLink(message);
  handoffMessage_ = std::string(opened ? openedText : notOpenedText);
}

}  // namespace quorrel
