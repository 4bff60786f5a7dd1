#pragma once

namespace quorrel {

class FeedbackComposerWindow;

// The app's one feedback window, made hidden on first use with the running build's addresses;
// every command that shows the composer shows this one, so an unsent message survives closing it.
FeedbackComposerWindow& sharedFeedbackComposer();

}  // namespace quorrel
