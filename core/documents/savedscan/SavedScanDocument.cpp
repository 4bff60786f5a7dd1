/*
 * Builds a document from an export snapshot and checks documents against the format's rules and a
 * policy's limits. Validation runs the cheap header checks, then walks the tree, testing each
 * node, its place and its children's names, and stops at the first failure. The per-node checks
 * are static and stateless because the checking JSON reader calls them too, so a rule changed in
 * them changes for both callers.
 */
#include "core/documents/savedscan/SavedScanDocument.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "core/index/tree/PackedNodeKindAndFileCount.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using DocumentError = SavedScanDocumentValidationError;

// The encodings of the Unicode White_Space characters beyond ASCII: next line, no-break space,
// ogham space mark, the spaces U+2000 to U+200A, line and paragraph separators, narrow no-break
// space, medium mathematical space and ideographic space.
constexpr std::array<std::string_view, 19> kWideWhiteSpace{
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

// True when the text is empty or only white space and line breaks (Unicode's White_Space).
bool isBlank(std::string_view text) {
  // Strips one white space character per turn from the front, so the first other character ends
  // the search. A no-break space, a space and then "x" take two turns to strip and the third
  // returns false.
  while (!text.empty()) {
    const char first = text.front();
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    if (first == ' ' || (first >= '\t' && first <= '\r')) {
      text.remove_prefix(1);
      continue;
    }
    bool matched = false;
    for (std::string_view space : kWideWhiteSpace) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        matched = true;
        break;
      }
    }
    if (!matched) {
      return false;
    }
  }
  return true;
}

// Points into the tree being validated, which must stay unchanged and alive during the walk.
struct PendingNode {
  const SavedScanNode* node;
  std::int64_t depth;
};

// The first child, in array order, whose name an earlier sibling already has, or null.
const SavedScanNode* firstRepeatedName(const SavedScanNodes& children,
                                       std::unordered_set<std::string_view>& seen) {
  // Children in strictly ascending order, as every document written from an index has them,
  // repeat no name: one pass over neighbours instead of a set of all names.
  const auto outOfOrder = std::adjacent_find(children.begin(), children.end(),
                                             [](const SavedScanNode& left, const SavedScanNode& right) {
                                               // Negated so that equal neighbours stop the search
                                               // as well. Names a, b, b stop at the first b; b, a
                                               // stops too, though nothing repeats, and the set
                                               // below then decides.
                                               return !(left.name < right.name);
                                             });
  if (outOfOrder == children.end()) {
    return nullptr;
  }
  // The set is shared by the whole walk to reuse its memory. Left uncleared, it would report a
  // name used in two different folders as repeated.
  seen.clear();
  for (const SavedScanNode& child : children) {
    if (!seen.insert(child.name.view()).second) {
      return &child;
    }
  }
  return nullptr;
}

// Walks the tree with an explicit stack, children pushed in array order and so visited from the
// last to the first.
std::expected<void, DocumentError> validateTree(const SavedScanNode& root, const SavedScanImportPolicy& policy) {
  // Held on the heap, so a deep tree cannot exhaust the call stack.
  std::vector<PendingNode> stack{{&root, 1}};
  std::unordered_set<std::string_view> seen;
  std::int64_t visited = 0;
  while (!stack.empty()) {
    // Copied, since pop_back destroys the element and the pushes below may move the stack's
    // memory.
    const PendingNode pending = stack.back();
    stack.pop_back();
    visited += 1;
    if (auto valid = SavedScanDocument::validateNode(*pending.node, pending.depth, visited, policy); !valid) {
      return valid;
    }
    const SavedScanNodes& children = pending.node->children;
    if (auto valid = SavedScanDocument::validatePlace(pending.node->name.view(), pending.node->kind, children.size(),
                                                      pending.depth);
        !valid) {
      return valid;
    }
    // Runs before any child is visited, so a repeated name is reported ahead of faults inside the
    // children.
    if (const SavedScanNode* repeated = firstRepeatedName(children, seen)) {
      return std::unexpected(DocumentError{DocumentError::DuplicateChildName{pending.node->name.str(), repeated->name.str()}});
    }
    for (const SavedScanNode& child : children) {
      stack.push_back({&child, pending.depth + 1});
    }
  }
  return {};
}

}  // namespace

std::expected<SavedScanDocument, SavedScanDocumentValidationError> SavedScanDocument::make(
    const SavedScanExportSnapshot& snapshot, const SavedScanImportPolicy& policy) {
  if (auto valid = snapshot.validate(policy); !valid) {
    return std::unexpected(valid.error());
  }
  // The values are matched to the members by position, so this list must follow the order in which
  // SavedScanDocument declares them.
  return SavedScanDocument{kCurrentSchemaVersion,
                           std::string(kExpectedFormatIdentifier),
                           Uuid::random(),
                           snapshot.capturedAt,
                           snapshot.sourceRoot,
                           SavedScanNode::fromIndexNode(snapshot.root.storage()),
                           snapshot.coverage,
                           snapshot.storageAccounting,
                           {SavedScanPrivacyWarning::containsSensitivePathsAndFilenames}};
}

std::expected<void, SavedScanDocumentValidationError> SavedScanDocument::validate(
    const SavedScanImportPolicy& policy) const {
  if (auto header = validateHeader(); !header) {
    return header;
  }
  return validateTree(root, policy);
}

std::expected<void, SavedScanDocumentValidationError> SavedScanDocument::validateHeader() const {
  if (formatIdentifier != kExpectedFormatIdentifier) {
    return std::unexpected(DocumentError{DocumentError::InvalidFormatIdentifier{formatIdentifier}});
  }
  // Only an exact match passes: with the current version at 1, both 0 and 2 are refused.
  if (schemaVersion != kCurrentSchemaVersion) {
    return std::unexpected(DocumentError{DocumentError::UnsupportedSchemaVersion{schemaVersion}});
  }
  if (isBlank(sourceRoot.label)) {
    return std::unexpected(DocumentError{DocumentError::EmptySourceLabel{}});
  }
  // Being not blank is all that is asked of the root's name; validatePlace exempts depth 1 from
  // the path component rule.
  if (isBlank(root.name.view())) {
    return std::unexpected(DocumentError{DocumentError::EmptyRootName{}});
  }
  return {};
}

std::expected<void, SavedScanDocumentValidationError> SavedScanDocument::validateNode(
    const SavedScanNode& node, std::int64_t depth, std::int64_t visited, const SavedScanImportPolicy& policy) {
  // The count includes this node: with a maximum of 3 the third node passes and the fourth fails,
  // and a maximum of 0 refuses even the root.
  if (visited > policy.maximumNodeCount) {
    return std::unexpected(DocumentError{DocumentError::TooManyNodes{policy.maximumNodeCount}});
  }
  if (depth > policy.maximumDepth) {
    return std::unexpected(DocumentError{DocumentError::TreeTooDeep{policy.maximumDepth}});
  }
  if (node.sizeBytes < 0) {
    return std::unexpected(DocumentError{DocumentError::NegativeSize{node.name.str()}});
  }
  if (node.fileCount < 0) {
    return std::unexpected(DocumentError{DocumentError::NegativeFileCount{node.name.str()}});
  }
  // Must follow the negative check: cast to unsigned, -1 would become a huge number and be
  // reported as too large.
  if (static_cast<std::uint64_t>(node.fileCount) > PackedNodeKindAndFileCount::kMaximumFileCount) {
    return std::unexpected(DocumentError{DocumentError::FileCountTooLarge{node.name.str()}});
  }
  return {};
}

// Takes plain values instead of a node because the checking reader keeps names aside and only
// counts children, leaving its node's own name and array empty below the root.
std::expected<void, SavedScanDocumentValidationError> SavedScanDocument::validatePlace(std::string_view name,
                                                                                      NodeKind kind,
                                                                                      std::size_t childCount,
                                                                                      std::int64_t depth) {
  if (depth > 1 && !isSinglePathComponent(name)) {
    return std::unexpected(DocumentError{DocumentError::InvalidChildName{std::string(name)}});
  }
  // A directory without children passes, as does any other kind with a count of 0.
  if (kind != NodeKind::directory && childCount > 0) {
    return std::unexpected(DocumentError{DocumentError::FileWithChildren{std::string(name)}});
  }
  return {};
}

}  // namespace quorrel
