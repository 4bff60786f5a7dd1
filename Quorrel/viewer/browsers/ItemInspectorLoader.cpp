/*
 * Tracks the current metadata request for the selected item and publishes its outcome through
 * state. load numbers the request and keeps its token; apply takes an answer only while that token
 * is still current, so a newer load, a reset or a cancel makes older answers void.
 */
#include "Quorrel/viewer/browsers/ItemInspectorLoader.h"

namespace quorrel {

ItemInspectorLoader::ItemInspectorLoader(MetadataFetcher metadataFetcher)
    : metadataFetcher_(std::move(metadataFetcher)) {}

void ItemInspectorLoader::load(const ItemInspectorSelection& selection, bool force) {
  if (!force && currentSelection_ == selection && !std::holds_alternative<WaitingForPublishedGeneration>(*state)) {
    return;
  }
  ++requestID_;
  ItemInspectorLoadToken token{requestID_, selection.path, selection.publishedVersion, &selection.node.storage()};
  currentSelection_ = selection;
  // The token and Loading are set before the fetcher runs, so an answer finds its token in place
  // and is not overwritten by Loading.
  currentToken_ = token;
  state = Loading{};
  metadataFetcher_(selection.path, selection.publishedVersion,
                   [weakSelf = std::weak_ptr<ItemInspectorLoader*>(self_), selection,
                    token](std::optional<FilesystemMetadataLookup> lookup) {
                     if (const auto self = weakSelf.lock()) {
                       (*self)->apply(selection, token, lookup);
                     }
                   });
}

void ItemInspectorLoader::apply(const ItemInspectorSelection& selection, const ItemInspectorLoadToken& token,
                                const std::optional<FilesystemMetadataLookup>& lookup) {
  if (currentToken_ != token) {
    return;
  }
  if (!lookup) {
    state = WaitingForPublishedGeneration{};
    return;
  }
  if (lookup->publishedVersion != token.publishedVersion) {
    return;
  }
  // The metadata pointer may be null; the presentation then shows those fields as missing.
  state = Ready{ItemInspectorPresentation::make(selection, lookup->metadata.get(), lookup->coverage)};
}

void ItemInspectorLoader::reset(State next) {
  ++requestID_;
  currentToken_.reset();
  // Forgetting the selection too lets the next load of the same item start without force.
  currentSelection_.reset();
  state = std::move(next);
}

void ItemInspectorLoader::clearSelection() { reset(NoSelection{}); }

void ItemInspectorLoader::markSelectionUnavailable() { reset(SelectionUnavailable{}); }

void ItemInspectorLoader::cancel() { currentToken_.reset(); }

}  // namespace quorrel
