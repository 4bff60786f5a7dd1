#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/viewer/window/WindowRect.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Remembers one window frame per scan root in the user defaults, so a root's window reopens where
// the user left it. Each entry is a dictionary {x, y, width, height, lastUsedAt} under a key
// hashed from the standardised root path; only the most recently used entries are kept. A value:
// it keeps nothing itself and reads and writes the defaults on every call. Main queue only.
struct ViewerWindowFrameStore {
  static constexpr std::string_view keyPrefix = "quorrel.viewer.windowFrame.v1.";
  static constexpr std::int64_t defaultMaximumRetainedFrames = 128;
  // A frame from before frames were kept per root: only ever read, after the root's own.
  static constexpr std::string_view legacyFrameKey = "QuorrelViewerWindow";

  std::shared_ptr<UserDefaults> defaults;
  bool persistenceEnabled = true;  // off: nothing is read or written
  std::int64_t maximumRetainedFrames = defaultMaximumRetainedFrames;
  std::function<Timestamp()> now = currentTimestamp;

  // The store every window uses: the session's preferences, and nothing kept in Recovery Mode.
  static ViewerWindowFrameStore forPreferenceSession();

  // "quorrel.viewer.windowFrame.v1." and 16 hex digits of the FNV-1a hash of the root path in its
  // lexical standard form, so "/a/b", "/a/b/" and "/a/b/./" share a key.
  static std::string frameKey(std::string_view rootPath);

  // The root's frame; nothing when absent, malformed, not finite or not of positive size (such an
  // entry stays until the next save replaces it). A frame read refreshes its last use and prunes.
  std::optional<WindowRect> storedFrame(std::string_view rootPath) const;

  // The legacy frame, read alike but never refreshed; nothing with persistence off.
  std::optional<WindowRect> legacyFrame() const;

  // Replaces the root's entry and prunes. Ignores a frame with a non-finite origin or a size that
  // is not finite or zero; a negative size counts by its magnitude.
  void saveFrame(WindowRect frame, std::string_view rootPath) const;

  // Removes the least recently used entries beyond `maximumRetainedFrames`: those without a
  // readable last use first, equal times by key.
  void pruneStoredFrames() const;
};

// The frame a defaults entry holds ("x", "y", "width", "height"), or nothing when a field is
// missing, not a number, not finite, or the size is not positive.
std::optional<WindowRect> storedWindowFrame(const std::optional<DefaultsValue>& entry);

}  // namespace quorrel
