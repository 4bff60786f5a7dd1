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

// Writes a document's text, whole or handed to a sink in pieces: a piece ends after the node at
// which it reached its size.
class DocumentText {
 public:
  DocumentText(std::string room, SavedScanTextSink* sink, std::size_t pieceBytes)
      : writer_(std::move(room)), sink_(sink), pieceBytes_(pieceBytes) {}

  std::string write(const SavedScanDocument& document);

 private:
  void writeNode(const SavedScanNode& node);
  void endPieceWhenFull() {
    if (sink_ != nullptr && writer_.size() >= pieceBytes_) {
      sink_->take(writer_.takeWritten(sink_->room()));
    }
  }

  JsonTextWriter writer_;
  SavedScanTextSink* sink_;
  std::size_t pieceBytes_;
};

void DocumentText::writeNode(const SavedScanNode& node) {
  writer_.beginObject();
  writer_.key("children");
  writer_.beginArray();
  for (const SavedScanNode& child : node.children) {
    writeNode(child);
  }
  writer_.endArray();
  writer_.key("fileCount");
  writer_.integer(node.fileCount);
  writer_.key("kind");
  writer_.string(rawValue(node.kind));
  writer_.key("modifiedAt");
  writeDate(writer_, node.modifiedAt);
  writeName(writer_, "name", node.name.view());
  writer_.key("sizeBytes");
  writer_.integer(node.sizeBytes);
  writer_.endObject();
  endPieceWhenFull();
}

// The whole text, or, with a sink, the last piece.
std::string DocumentText::write(const SavedScanDocument& document) {
  writer_.beginObject();
  writer_.key("capturedAt");
  writeDate(writer_, document.capturedAt);
  writer_.key("coverage");
  writer_.value(nlohmann::json(document.coverage.toJson()));  // the sorted form of its fields
  writer_.key("documentID");
  writer_.string(document.documentID.text());
  writer_.key("formatIdentifier");
  writer_.string(document.formatIdentifier);
  writer_.key("privacyWarnings");
  writer_.beginArray();
  for (SavedScanPrivacyWarning warning : document.privacyWarnings) {
    writer_.string(rawValue(warning));
  }
  writer_.endArray();
  writer_.key("root");
  writeNode(document.root);
  writer_.key("schemaVersion");
  writer_.integer(document.schemaVersion);
  writer_.key("sourceRoot");
  writer_.beginObject();
  writer_.key("kind");
  writer_.string(rawValue(document.sourceRoot.kind));
  writeName(writer_, "label", document.sourceRoot.label);
  writer_.endObject();
  if (document.storageAccounting) {
    writer_.key("storageAccounting");
    writer_.value(nlohmann::json(document.storageAccounting->toJson()));  // sorted, like coverage
  }
  writer_.endObject();
  return writer_.take();
}

}  // namespace

std::string writeSavedScanDocumentJson(const SavedScanDocument& document) {
  std::string text;
  text.reserve(generousTextEstimate(document.root));
  adviseHugePages(text.data(), text.capacity());
  return DocumentText(std::move(text), nullptr, 0).write(document);
}

void writeSavedScanDocumentJson(const SavedScanDocument& document, SavedScanTextSink& sink, std::size_t pieceBytes) {
  std::string room = sink.room();
  room.clear();
  std::string last = DocumentText(std::move(room), &sink, pieceBytes).write(document);
  if (!last.empty()) {
    sink.take(std::move(last));
  }
}

}  // namespace quorrel
