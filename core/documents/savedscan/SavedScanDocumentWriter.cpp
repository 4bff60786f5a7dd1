#include "core/documents/savedscan/SavedScanDocumentWriter.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/format/DateText.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonTextWriter.h"
#include "platform/memory/HugePages.h"

namespace quorrel {
namespace {

// The name under `key` and, for a name that is not UTF-8, its bytes key right after it, which
// keeps the keys in order ("name" < "nameBase64" < any later key of ours).
void writeName(JsonTextWriter& writer, std::string_view key, std::string_view name) {
  writeFileNameParts(key, name, [&](std::string_view partKey, std::string_view text) {
    writer.key(partKey);
    writer.string(text);
  });
}

void writeDate(JsonTextWriter& writer, Timestamp date) {
  std::array<char, kMaximumDateTextLength> buffer{};
  writer.string(formatDate(date, buffer));
}

// More than the text of a node takes (about 100 bytes and its name), so that the text is
// allocated once; pages reserved but never written cost no memory.
std::size_t generousTextEstimate(const SavedScanNode& root) {
  std::size_t bytes = 4096;
  std::vector<const SavedScanNode*> pending{&root};
  while (!pending.empty()) {
    const SavedScanNode* node = pending.back();
    pending.pop_back();
    bytes += 160 + 2 * node->name.size();
    for (const SavedScanNode& child : node->children) {
      pending.push_back(&child);
    }
  }
  return bytes;
}

void writeNode(JsonTextWriter& writer, const SavedScanNode& node) {
  writer.beginObject();
  writer.key("children");
  writer.beginArray();
  for (const SavedScanNode& child : node.children) {
    writeNode(writer, child);
  }
  writer.endArray();
  writer.key("fileCount");
  writer.integer(node.fileCount);
  writer.key("kind");
  writer.string(rawValue(node.kind));
  writer.key("modifiedAt");
  writeDate(writer, node.modifiedAt);
  writeName(writer, "name", node.name.view());
  writer.key("sizeBytes");
  writer.integer(node.sizeBytes);
  writer.endObject();
}

}  // namespace

std::string writeSavedScanDocumentJson(const SavedScanDocument& document) {
  std::string text;
  text.reserve(generousTextEstimate(document.root));
  adviseHugePages(text.data(), text.capacity());
  JsonTextWriter writer(std::move(text));
  writer.beginObject();
  writer.key("capturedAt");
  writeDate(writer, document.capturedAt);
  writer.key("coverage");
  writer.value(nlohmann::json(document.coverage.toJson()));  // the sorted form of its fields
  writer.key("documentID");
  writer.string(document.documentID.text());
  writer.key("formatIdentifier");
  writer.string(document.formatIdentifier);
  writer.key("privacyWarnings");
  writer.beginArray();
  for (SavedScanPrivacyWarning warning : document.privacyWarnings) {
    writer.string(rawValue(warning));
  }
  writer.endArray();
  writer.key("root");
  writeNode(writer, document.root);
  writer.key("schemaVersion");
  writer.integer(document.schemaVersion);
  writer.key("sourceRoot");
  writer.beginObject();
  writer.key("kind");
  writer.string(rawValue(document.sourceRoot.kind));
  writeName(writer, "label", document.sourceRoot.label);
  writer.endObject();
  if (document.storageAccounting) {
    writer.key("storageAccounting");
    writer.value(nlohmann::json(document.storageAccounting->toJson()));  // sorted, like coverage
  }
  writer.endObject();
  return writer.take();
}

}  // namespace quorrel
