#include "core/index/metadata/FilesystemMetadataStore.h"

#include <vector>

#include "core/index/metadata/HeapStringBytes.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

FilesystemMetadataStore::FilesystemMetadataStore(const IndexNode* rootStorage, SharedItemMetadata rootMetadata,
                                                 FilesystemMetadataCapturePolicy capturePolicy)
    : capturePolicy_(capturePolicy) {
  if (rootStorage == nullptr) {
    return;
  }
  if (rootMetadata) {
    recordObservation(FilesystemMetadataCaptureDisposition::captured);
    associate(std::move(rootMetadata), *rootStorage);
  } else {
    recordObservation(capturePolicy_.uncapturedDisposition());
  }
}

void FilesystemMetadataStore::reserve(std::size_t records, std::size_t bindings) {
  metadataByKey_.mutate().reserve(records);
  keyByStorage_.mutate().reserve(bindings);
}

FilesystemMetadataCaptureDisposition FilesystemMetadataStore::recordObservation(
    FilesystemMetadataCaptureDisposition disposition) {
  ++observationCount_;
  switch (disposition) {
    case FilesystemMetadataCaptureDisposition::unavailable:
      ++unavailableObservationCount_;
      break;
    case FilesystemMetadataCaptureDisposition::policyDisabled:
      ++policyDisabledObservationCount_;
      break;
    case FilesystemMetadataCaptureDisposition::budgetExceeded:
      ++budgetExceededObservationCount_;
      break;
    case FilesystemMetadataCaptureDisposition::captured:
      break;
  }
  return disposition;
}

SharedItemMetadata FilesystemMetadataStore::metadata(const IndexNode& node) const {
  return metadataBoundTo(*metadataByKey_, *keyByStorage_, node);
}

std::int64_t FilesystemMetadataStore::bindingCount(const FilesystemMetadataKey& key) const {
  if (const auto multiple = multipleReferenceCountByKey_.find(key); multiple != multipleReferenceCountByKey_.end()) {
    return multiple->second;
  }
  return metadataByKey_->contains(key) ? 1 : 0;
}

std::pair<FilesystemMetadataKey, bool> FilesystemMetadataStore::file(const SharedItemMetadata& record) {
  if (!rootIdentity_) {
    rootIdentity_ = record->identity.sharedRootIdentity;
  }
  SharedItemMetadata rebound = FilesystemItemMetadata::rebound(record, rootIdentity_);
  FilesystemMetadataKey key = rebound->identity.metadataKey();
  const bool isNew = metadataByKey_.mutate().insert_or_assign(key, std::move(rebound)).second;
  if (isNew && key.isPathFallback()) {
    accountFallbackKey(key, true);
  }
  return {std::move(key), isNew};
}

void FilesystemMetadataStore::associate(SharedItemMetadata record, const IndexNode& node) {
  const auto [key, isNew] = file(record);
  bind(node, key, isNew);
}

void FilesystemMetadataStore::bind(const IndexNode& node, const FilesystemMetadataKey& key, bool keyIsNew) {
  auto [binding, inserted] = keyByStorage_.mutate().try_emplace(node, key);
  if (!inserted) {
    if (binding->second == key) {
      return;
    }
    FilesystemMetadataKey earlier = std::exchange(binding->second, key);
    releaseKey(earlier);
  }
  if (!keyIsNew) {
    retainKey(key);
  }
}

void FilesystemMetadataStore::retainKey(const FilesystemMetadataKey& key) {
  auto [count, inserted] = multipleReferenceCountByKey_.try_emplace(key, 2);
  if (!inserted) {
    requireInvariant(count->second < INT64_MAX, "metadata binding count overflow");
    ++count->second;
  }
}

void FilesystemMetadataStore::releaseKey(const FilesystemMetadataKey& key) {
  if (const auto count = multipleReferenceCountByKey_.find(key); count != multipleReferenceCountByKey_.end()) {
    if (count->second == 2) {
      multipleReferenceCountByKey_.erase(count);
    } else {
      --count->second;
    }
    return;
  }
  if (metadataByKey_.mutate().erase(key) != 0 && key.isPathFallback()) {
    accountFallbackKey(key, false);
  }
  if (metadataByKey_->empty()) {
    rootIdentity_.reset();
  }
}

void FilesystemMetadataStore::accountFallbackKey(const FilesystemMetadataKey& key, bool adding) {
  const std::size_t length = std::get<FilesystemMetadataKey::PathFallback>(key.value).path.size();
  const std::uint64_t estimate = estimatedHeapStringBytes(length);
  if (adding) {
    ++fallbackPathKeyCount_;
    fallbackPathKeyUTF8ByteCount_ += length;
    fallbackPathKeyEstimatedBytes_ += estimate;
    return;
  }
  requireInvariant(fallbackPathKeyCount_ > 0 && fallbackPathKeyUTF8ByteCount_ >= length &&
                       fallbackPathKeyEstimatedBytes_ >= estimate,
                   "fallback path counters below zero");
  --fallbackPathKeyCount_;
  fallbackPathKeyUTF8ByteCount_ -= length;
  fallbackPathKeyEstimatedBytes_ -= estimate;
}

void FilesystemMetadataStore::recountFallbackKeys() {
  fallbackPathKeyCount_ = 0;
  fallbackPathKeyUTF8ByteCount_ = 0;
  fallbackPathKeyEstimatedBytes_ = 0;
  for (const auto& [key, record] : *metadataByKey_) {
    if (key.isPathFallback()) {
      accountFallbackKey(key, true);
    }
  }
}

void FilesystemMetadataStore::transferAssociation(const IndexNode& oldNode, const IndexNode& newNode) {
  if (oldNode.isSameNode(newNode)) {
    return;
  }
  const auto binding = keyByStorage_->find(&oldNode.storage());
  if (binding == keyByStorage_->end()) {
    return;
  }
  const FilesystemMetadataKey key = binding->second;
  auto& bindings = keyByStorage_.mutate();
  bindings.erase(bindings.find(&oldNode.storage()));
  if (oldNode.kind() != newNode.kind()) {
    releaseKey(key);
    return;
  }
  auto [newBinding, inserted] = bindings.try_emplace(newNode, key);
  if (inserted) {
    return;
  }
  if (newBinding->second == key) {
    releaseKey(key);  // the two references have become one
    return;
  }
  FilesystemMetadataKey earlier = std::exchange(newBinding->second, key);
  releaseKey(earlier);
}

void FilesystemMetadataStore::transferAssociations(const IndexNode& oldRoot, const IndexNode& newRoot,
                                                   std::span<const std::string> components) {
  transferAssociation(oldRoot, newRoot);
  const IndexNode* oldNode = &oldRoot;
  const IndexNode* newNode = &newRoot;
  for (const std::string& component : components) {
    oldNode = oldNode->children().find(component);
    newNode = newNode->children().find(component);
    if (oldNode == nullptr || newNode == nullptr) {
      return;
    }
    transferAssociation(*oldNode, *newNode);
  }
}

void FilesystemMetadataStore::removeAssociations(const IndexNode& subtree) {
  std::vector<const IndexNode*> pending{&subtree};
  while (!pending.empty() && !keyByStorage_->empty()) {
    const IndexNode* node = pending.back();
    pending.pop_back();
    if (const auto binding = keyByStorage_->find(&node->storage()); binding != keyByStorage_->end()) {
      const FilesystemMetadataKey key = binding->second;
      auto& bindings = keyByStorage_.mutate();
      bindings.erase(bindings.find(&node->storage()));
      releaseKey(key);
    }
    for (const IndexNode& child : node->children()) {
      pending.push_back(&child);
    }
  }
}

FilesystemMetadataSnapshot FilesystemMetadataStore::snapshot() {
  ++snapshotCreationCount_;
  return {rootIdentity_,         metadataByKey_,
          keyByStorage_,         fallbackPathKeyCount_,
          fallbackPathKeyUTF8ByteCount_, fallbackPathKeyEstimatedBytes_,
          coverage()};
}

void FilesystemMetadataStore::replace(const FilesystemMetadataSnapshot& snapshot) {
  ++snapshotReplacementRebuildCount_;
  rootIdentity_ = snapshot.rootIdentity;
  metadataByKey_ = snapshot.metadataByKey;
  keyByStorage_ = snapshot.keyByStorage;

  std::unordered_map<FilesystemMetadataKey, std::int64_t> bindingsPerKey;
  bool bindingWithoutRecord = false;
  for (const auto& [node, key] : *keyByStorage_) {
    if (metadataByKey_->contains(key)) {
      ++bindingsPerKey[key];
    } else {
      bindingWithoutRecord = true;
    }
  }
  if (bindingWithoutRecord) {
    std::erase_if(keyByStorage_.mutate(), [&](const auto& binding) { return !metadataByKey_->contains(binding.second); });
  }
  if (bindingsPerKey.size() != metadataByKey_->size()) {
    std::erase_if(metadataByKey_.mutate(), [&](const auto& record) { return !bindingsPerKey.contains(record.first); });
  }
  multipleReferenceCountByKey_.clear();
  for (const auto& [key, count] : bindingsPerKey) {
    if (count >= 2) {
      multipleReferenceCountByKey_.emplace(key, count);
    }
  }
  recountFallbackKeys();
  if (metadataByKey_->empty()) {
    rootIdentity_.reset();
  }
  capturePolicy_ = snapshot.coverage.policy;
  observationCount_ = snapshot.coverage.observationCount;
  unavailableObservationCount_ = snapshot.coverage.unavailableObservationCount;
  policyDisabledObservationCount_ = snapshot.coverage.policyDisabledObservationCount;
  budgetExceededObservationCount_ = snapshot.coverage.budgetExceededObservationCount;
}

void FilesystemMetadataStore::merge(const FilesystemMetadataSnapshot& snapshot) {
  if (snapshot.metadataByKey->empty() && snapshot.keyByStorage->empty()) {
    return;
  }
  if (!rootIdentity_) {
    rootIdentity_ = snapshot.rootIdentity;
  }
  const bool sameRoot = rootIdentity_ && snapshot.rootIdentity
                            ? *rootIdentity_ == *snapshot.rootIdentity
                            : rootIdentity_ == nullptr && snapshot.rootIdentity == nullptr;
  if (!sameRoot) {
    return;
  }
  for (const auto& [node, key] : *snapshot.keyByStorage) {
    const auto record = snapshot.metadataByKey->find(key);
    if (record == snapshot.metadataByKey->end()) {
      continue;
    }
    associate(record->second, node);
  }
  observationCount_ += snapshot.coverage.observationCount;
  unavailableObservationCount_ += snapshot.coverage.unavailableObservationCount;
  policyDisabledObservationCount_ += snapshot.coverage.policyDisabledObservationCount;
  budgetExceededObservationCount_ += snapshot.coverage.budgetExceededObservationCount;
}

FilesystemMetadataCoverage FilesystemMetadataStore::coverage() const {
  return {capturePolicy_,
          observationCount_,
          associationCount(),
          unavailableObservationCount_,
          policyDisabledObservationCount_,
          budgetExceededObservationCount_};
}

}  // namespace quorrel
