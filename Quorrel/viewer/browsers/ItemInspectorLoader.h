#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Quorrel/viewer/browsers/ItemInspectorPresentation.h"
#include "Quorrel/viewer/browsers/ItemInspectorSelection.h"
#include "core/index/metadata/FilesystemMetadataLookup.h"
#include "platform/observation/Published.h"

namespace quorrel {

// One load request; only the current one may still be applied.
struct ItemInspectorLoadToken {
  std::uint64_t requestID = 0;
  std::string path;
  std::uint64_t publishedVersion = 0;
  const void* nodeStorageIdentity = nullptr;

  friend bool operator==(const ItemInspectorLoadToken&, const ItemInspectorLoadToken&) = default;
};

// Turns the viewer's selection into what the inspector shows: asks the volume, off the main
// queue, for the item's metadata at the selection's published version and builds the
// presentation from the answer, dropping answers of requests that are no longer current.
// Main queue only.
class ItemInspectorLoader {
 public:
  struct Ready {
    ItemInspectorPresentation presentation;
    friend bool operator==(const Ready&, const Ready&) = default;
  };
  struct NoSelection {
    friend bool operator==(const NoSelection&, const NoSelection&) = default;
  };
  struct Loading {
    friend bool operator==(const Loading&, const Loading&) = default;
  };
  // The volume could not answer for that version (a scan is being built, or the index moved on).
  struct WaitingForPublishedGeneration {
    friend bool operator==(const WaitingForPublishedGeneration&, const WaitingForPublishedGeneration&) = default;
  };
  struct SelectionUnavailable {
    friend bool operator==(const SelectionUnavailable&, const SelectionUnavailable&) = default;
  };
  using State = std::variant<Ready, NoSelection, Loading, WaitingForPublishedGeneration, SelectionUnavailable>;

  using LookupReply = std::function<void(std::optional<FilesystemMetadataLookup>)>;
  // Asks for the lookup of `path` at `version` without blocking its caller and answers once on
  // the loader's main queue; none when the volume cannot answer for that version now.
  using MetadataFetcher = std::function<void(std::string path, std::uint64_t version, LookupReply reply)>;

  explicit ItemInspectorLoader(MetadataFetcher metadataFetcher);
  ItemInspectorLoader(const ItemInspectorLoader&) = delete;
  ItemInspectorLoader& operator=(const ItemInspectorLoader&) = delete;

  // Starts a request unless `force` is false and the selection is the current one (a waiting
  // state is retried all the same).
  void load(const ItemInspectorSelection& selection, bool force);
  void clearSelection();
  void markSelectionUnavailable();
  // Drops the running request's answer; the state stays as it is.
  void cancel();

  std::uint64_t requestID() const { return requestID_; }
  const std::optional<ItemInspectorLoadToken>& currentToken() const { return currentToken_; }

  ObjectWillChange objectWillChange;
  Published<State> state{objectWillChange, NoSelection{}};

 private:
  void reset(State state);
  void apply(const ItemInspectorSelection& selection, const ItemInspectorLoadToken& token,
             const std::optional<FilesystemMetadataLookup>& lookup);

  MetadataFetcher metadataFetcher_;
  std::uint64_t requestID_ = 0;
  std::optional<ItemInspectorLoadToken> currentToken_;
  std::optional<ItemInspectorSelection> currentSelection_;
  // Answers hold it weakly: one that comes after the loader is gone finds nothing.
  std::shared_ptr<ItemInspectorLoader*> self_ = std::make_shared<ItemInspectorLoader*>(this);
};

}  // namespace quorrel
