#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quorrel/access/SecurityScopedResourceAPI.h"

namespace quorrel::testing {

// A resource seam over items described in memory. A bookmark it makes is the text
// "bookmark <n> of <url>" and resolves to that URL, not stale, unless the test says otherwise.
// Every call is logged as "<call> <argument>". Shared with the seam's copies, which may run on
// abandoned workers after a test ends.
class FakeResourceAPI {
 public:
  struct Items {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<std::string, std::string> identities;  // by URL
    std::map<std::string, std::string> names;       // by URL
    std::map<std::string, std::expected<BookmarkResolution, BookmarkCallError>> resolutions;  // by bookmark
    std::optional<BookmarkCallError> creationFailure;
    std::set<std::string> refusedURLs;
    int bookmarksMade = 0;
    // Runs at each call, outside the lock, before it answers: a test blocks or sleeps here.
    std::function<void(const std::string& call, const std::string& argument)> onCall;
  };

  static std::string bookmarkText(int number, const std::string& url) {
    return "bookmark " + std::to_string(number) + " of " + url;
  }

  SecurityScopedResourceAPI api() const {
    return SecurityScopedResourceAPI{
        .createBookmark = [items = items_](const std::string& url) -> std::expected<std::string, BookmarkCallError> {
          note(*items, "create", url);
          const std::lock_guard lock(items->mutex);
          if (items->creationFailure) {
            return std::unexpected(*items->creationFailure);
          }
          return bookmarkText(++items->bookmarksMade, url);
        },
        .resolveBookmark = [items = items_](const std::string& bookmark)
            -> std::expected<BookmarkResolution, BookmarkCallError> {
          note(*items, "resolve", bookmark);
          const std::lock_guard lock(items->mutex);
          if (const auto found = items->resolutions.find(bookmark); found != items->resolutions.end()) {
            return found->second;
          }
          const auto of = bookmark.find(" of ");
          return BookmarkResolution{of == std::string::npos ? bookmark : bookmark.substr(of + 4), false};
        },
        .startAccessing = [items = items_](const std::string& url) {
          note(*items, "start", url);
          const std::lock_guard lock(items->mutex);
          return !items->refusedURLs.contains(url);
        },
        .stopAccessing = [items = items_](const std::string& url) { note(*items, "stop", url); },
        .resourceIdentity = [items = items_](const std::string& url) { return lookUp(*items, "identity", url, items->identities); },
        .localizedDisplayName = [items = items_](const std::string& url) { return lookUp(*items, "name", url, items->names); },
    };
  }

  Items& items() const { return *items_; }

  std::vector<std::string> calls() const {
    const std::lock_guard lock(items_->mutex);
    return items_->calls;
  }
  void clearCalls() const {
    const std::lock_guard lock(items_->mutex);
    items_->calls.clear();
  }

 private:
  static void note(Items& items, const std::string& call, const std::string& argument) {
    std::function<void(const std::string&, const std::string&)> hook;
    {
      const std::lock_guard lock(items.mutex);
      items.calls.push_back(call + " " + argument);
      hook = items.onCall;
    }
    if (hook) {
      hook(call, argument);
    }
  }

  static std::optional<std::string> lookUp(Items& items, const std::string& call, const std::string& url,
                                           const std::map<std::string, std::string>& table) {
    note(items, call, url);
    const std::lock_guard lock(items.mutex);
    const auto found = table.find(url);
    return found == table.end() ? std::nullopt : std::optional(found->second);
  }

  std::shared_ptr<Items> items_ = std::make_shared<Items>();
};

}  // namespace quorrel::testing
