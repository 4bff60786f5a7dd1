/*
 * Keeps window frames as dictionaries in the user defaults, one entry per root, and bounds their
 * number. Reading validates an entry, stamps it as just used and prunes; saving validates the
 * frame, writes it with a fresh stamp and prunes. That stamp is what pruning sorts by, so both
 * paths write it before they prune. Every access to the defaults first checks that persistence is
 * on and a defaults object exists.
 */
#include "Quorrel/viewer/window/ViewerWindowFrameStore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Quorrel/layout/StableStringHash.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

double frameStoreSecondsSince1970(Timestamp time) {
  return std::chrono::duration<double>(time.time_since_epoch()).count();
}

}  // namespace

std::optional<WindowRect> storedWindowFrame(const std::optional<DefaultsValue>& entry) {
  const DefaultsValue::Dictionary* dictionary = entry ? entry->dictionaryValue() : nullptr;
  if (dictionary == nullptr) {
    return std::nullopt;
  }
  // All four fields must pass before a frame is made, so a damaged entry never yields a partly
  // filled one.
  double values[4];
  const char* const names[4] = {"x", "y", "width", "height"};
  for (int index = 0; index < 4; ++index) {
    const auto field = dictionary->find(names[index]);
    const std::optional<double> number = field == dictionary->end() ? std::nullopt : field->second.doubleValue();
    if (!number || !std::isfinite(*number)) {
      return std::nullopt;
    }
    values[index] = *number;
  }
  if (values[2] <= 0 || values[3] <= 0) {
    return std::nullopt;
  }
  return WindowRect{values[0], values[1], values[2], values[3]};
}

ViewerWindowFrameStore ViewerWindowFrameStore::forPreferenceSession() {
  return {PreferenceSession::defaults(), !PreferenceSession::isRecoverySession(), defaultMaximumRetainedFrames,
          currentTimestamp};
}

std::string ViewerWindowFrameStore::frameKey(std::string_view rootPath) {
  return fmt::format("{}{:016x}", keyPrefix, stableStringHash(standardizePath(rootPath)));
}

std::optional<WindowRect> ViewerWindowFrameStore::storedFrame(std::string_view rootPath) const {
  if (!persistenceEnabled || !defaults) {
    return std::nullopt;
  }
  const std::string key = frameKey(rootPath);
  std::optional<DefaultsValue> entry = defaults->object(key);
  const std::optional<WindowRect> frame = storedWindowFrame(entry);
  if (!frame) {
    return std::nullopt;
  }
  // A frame was found, so the entry is known to hold a dictionary and both dereferences are valid.
  DefaultsValue::Dictionary refreshed = *entry->dictionaryValue();  // keeps keys we do not know
  refreshed.insert_or_assign("lastUsedAt", DefaultsValue(frameStoreSecondsSince1970(now())));
  // Written before pruning, so that this entry is judged by its new time and not by the old one,
  // which might have made it the first to go.
  defaults->set(key, std::move(refreshed));
  pruneStoredFrames();
  return frame;
}

std::optional<WindowRect> ViewerWindowFrameStore::legacyFrame() const {
  if (!persistenceEnabled || !defaults) {
    return std::nullopt;
  }
  return storedWindowFrame(defaults->object(legacyFrameKey));
}

void ViewerWindowFrameStore::saveFrame(WindowRect frame, std::string_view rootPath) const {
  if (!persistenceEnabled || !defaults) {
    return;
  }
  // The size is stored as a magnitude because reading rejects sizes that are not positive: a width
  // of -800 is saved as 800 and can be read back.
  const double width = std::abs(frame.width);
  const double height = std::abs(frame.height);
  if (!std::isfinite(frame.x) || !std::isfinite(frame.y) || !std::isfinite(width) || !std::isfinite(height) ||
      width <= 0 || height <= 0) {
    return;
  }
  defaults->set(frameKey(rootPath), DefaultsValue::Dictionary{
                                        {"x", frame.x},
                                        {"y", frame.y},
                                        {"width", width},
                                        {"height", height},
                                        {"lastUsedAt", frameStoreSecondsSince1970(now())},
                                    });
  pruneStoredFrames();
}

void ViewerWindowFrameStore::pruneStoredFrames() const {
  if (!persistenceEnabled || !defaults) {
    return;
  }
  std::vector<std::pair<double, std::string>> entries;  // last use, key
  for (std::string& key : defaults->keys()) {
    // Other preferences share these defaults, so only keys with the prefix are candidates. The
    // legacy key lacks it and is never pruned.
    if (!key.starts_with(keyPrefix)) {
      continue;
    }
    // The lowest double sorts ahead of real times, so an entry without a usable stamp is removed
    // first.
    double lastUsed = std::numeric_limits<double>::lowest();
    if (const std::optional<DefaultsValue> entry = defaults->object(key)) {
      if (const DefaultsValue::Dictionary* dictionary = entry->dictionaryValue()) {
        const auto field = dictionary->find("lastUsedAt");
        if (field != dictionary->end()) {
          // NaN would break the ordering below, so it counts as unreadable.
          const double stored = field->second.doubleValue().value_or(lastUsed);
          lastUsed = std::isnan(stored) ? lastUsed : stored;
        }
      }
    }
    entries.emplace_back(lastUsed, std::move(key));
  }
  // Signed on purpose: 5 entries against a limit of 128 give -123, where an unsigned subtraction
  // would wrap to a huge count. With 130 entries the excess is 2, and the two oldest go.
  const std::int64_t excess = static_cast<std::int64_t>(entries.size()) - maximumRetainedFrames;
  if (excess < 1) {
    return;
  }
  std::ranges::sort(entries);
  for (std::int64_t index = 0; index < excess; ++index) {
    defaults->remove(entries[static_cast<std::size_t>(index)].second);
  }
}

}  // namespace quorrel
