// The file-kind categories of FileKindPalette: the rules before the table and the extension table.
#include <array>
#include <unordered_map>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/LocalModelArtifactClassifier.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

constexpr FileKindCategory kVideo = FileKindCategory::video;
constexpr FileKindCategory kPhoto = FileKindCategory::photo;
constexpr FileKindCategory kAudio = FileKindCategory::audio;
constexpr FileKindCategory kCode = FileKindCategory::code;
constexpr FileKindCategory kDocument = FileKindCategory::document;
constexpr FileKindCategory kArchive = FileKindCategory::archive;
constexpr FileKindCategory kApp = FileKindCategory::app;

constexpr std::array<FileKindPalette::ExtensionEntry, 195> kExtensions{{
    // video
    {"mp4", kVideo}, {"mov", kVideo}, {"avi", kVideo}, {"mkv", kVideo}, {"m4v", kVideo}, {"webm", kVideo},
    {"wmv", kVideo}, {"flv", kVideo}, {"mpg", kVideo}, {"mpeg", kVideo}, {"m2ts", kVideo}, {"mts", kVideo},
    {"3gp", kVideo}, {"3g2", kVideo}, {"ogv", kVideo}, {"vob", kVideo},
    // photo
    {"jpg", kPhoto}, {"jpeg", kPhoto}, {"png", kPhoto}, {"heic", kPhoto}, {"heif", kPhoto}, {"gif", kPhoto},
    {"tif", kPhoto}, {"tiff", kPhoto}, {"bmp", kPhoto}, {"webp", kPhoto}, {"raw", kPhoto}, {"cr2", kPhoto},
    {"nef", kPhoto}, {"arw", kPhoto}, {"avif", kPhoto}, {"jxl", kPhoto}, {"svg", kPhoto}, {"icns", kPhoto},
    {"ico", kPhoto}, {"psd", kPhoto}, {"ai", kPhoto}, {"dng", kPhoto}, {"orf", kPhoto}, {"rw2", kPhoto}, {"raf",
    kPhoto}, {"tga", kPhoto},
    // audio
    {"mp3", kAudio}, {"flac", kAudio}, {"m4a", kAudio}, {"wav", kAudio}, {"aac", kAudio}, {"ogg", kAudio},
    {"aiff", kAudio}, {"opus", kAudio}, {"alac", kAudio}, {"caf", kAudio}, {"m4b", kAudio}, {"wma", kAudio},
    {"mid", kAudio}, {"midi", kAudio}, {"aif", kAudio}, {"amr", kAudio}, {"ac3", kAudio},
    // code
    {"swift", kCode}, {"py", kCode}, {"ts", kCode}, {"tsx", kCode}, {"js", kCode}, {"jsx", kCode}, {"c", kCode},
    {"h", kCode}, {"cpp", kCode}, {"cc", kCode}, {"hpp", kCode}, {"m", kCode}, {"mm", kCode}, {"go", kCode},
    {"rs", kCode}, {"rb", kCode}, {"java", kCode}, {"kt", kCode}, {"cs", kCode}, {"sh", kCode}, {"bash", kCode},
    {"zsh", kCode}, {"php", kCode}, {"lua", kCode}, {"sql", kCode}, {"zig", kCode}, {"nim", kCode}, {"dart",
    kCode}, {"scala", kCode}, {"groovy", kCode}, {"clj", kCode}, {"cljs", kCode}, {"hs", kCode}, {"ex", kCode},
    {"exs", kCode}, {"erl", kCode}, {"elm", kCode}, {"jl", kCode}, {"r", kCode}, {"pl", kCode}, {"pm", kCode},
    {"coffee", kCode}, {"fs", kCode}, {"fsx", kCode}, {"bat", kCode}, {"cmd", kCode}, {"ps1", kCode}, {"html",
    kCode}, {"htm", kCode}, {"css", kCode}, {"scss", kCode}, {"sass", kCode}, {"less", kCode}, {"vue", kCode},
    {"svelte", kCode}, {"mjs", kCode}, {"cjs", kCode}, {"hcl", kCode}, {"tf", kCode}, {"proto", kCode},
    {"graphql", kCode}, {"gql", kCode}, {"ipynb", kCode},
    // document
    {"pdf", kDocument}, {"doc", kDocument}, {"docx", kDocument}, {"md", kDocument}, {"txt", kDocument}, {"rtf",
    kDocument}, {"odt", kDocument}, {"pages", kDocument}, {"key", kDocument}, {"ppt", kDocument}, {"pptx",
    kDocument}, {"xls", kDocument}, {"xlsx", kDocument}, {"csv", kDocument}, {"tex", kDocument}, {"json",
    kDocument}, {"jsonc", kDocument}, {"xml", kDocument}, {"yaml", kDocument}, {"yml", kDocument}, {"toml",
    kDocument}, {"ini", kDocument}, {"cfg", kDocument}, {"conf", kDocument}, {"plist", kDocument}, {"env",
    kDocument}, {"srt", kDocument}, {"vtt", kDocument}, {"ass", kDocument}, {"ssa", kDocument}, {"log",
    kDocument}, {"sqlite", kDocument}, {"sqlite3", kDocument}, {"db", kDocument}, {"jsonl", kDocument}, {"epub",
    kDocument}, {"mobi", kDocument}, {"azw", kDocument}, {"azw3", kDocument}, {"numbers", kDocument}, {"odp",
    kDocument}, {"ods", kDocument},
    // archive
    {"zip", kArchive}, {"tar", kArchive}, {"gz", kArchive}, {"tgz", kArchive}, {"bz2", kArchive}, {"xz",
    kArchive}, {"7z", kArchive}, {"rar", kArchive}, {"dmg", kArchive}, {"iso", kArchive}, {"pkg", kArchive},
    {"zst", kArchive}, {"lz4", kArchive}, {"lzma", kArchive}, {"cpio", kArchive}, {"xar", kArchive}, {"tbz",
    kArchive}, {"tbz2", kArchive}, {"txz", kArchive}, {"deb", kArchive}, {"rpm", kArchive}, {"img", kArchive},
    {"qcow2", kArchive}, {"vdi", kArchive}, {"vhd", kArchive}, {"vhdx", kArchive},
    // app
    {"exe", kApp}, {"msi", kApp}, {"apk", kApp}, {"ipa", kApp}, {"appimage", kApp},}};

const std::unordered_map<std::string_view, FileKindCategory>& extensionMap() {
  static const auto map = [] {
    std::unordered_map<std::string_view, FileKindCategory> entries;
    entries.reserve(kExtensions.size() * 2);
    for (const auto& entry : kExtensions) {
      entries.emplace(entry.extension, entry.category);
    }
    return entries;
  }();
  return map;
}

// The extension of a name that is already lower-cased.
std::string_view extensionOfLowercased(std::string_view lowercasedName) {
  const std::size_t dot = lowercasedName.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view{} : lowercasedName.substr(dot + 1);
}

// The rules before the extension table up to the tool-storage one.
std::optional<FileKindCategory> specialCategoryBeforeToolStorage(std::string_view lowercasedName, NodeKind kind,
                                                                 std::string_view path) {
  if (kind == NodeKind::symlink) {
    return FileKindCategory::symlink;
  }
  if (lowercasedName.ends_with(".app")) {
    return FileKindCategory::app;
  }
  if (kind == NodeKind::directory) {
    return FileKindCategory::directory;
  }
  // A model file is an artifact wherever it lies (its folders only say which tool keeps it), so
  // its path, lower-cased and split, is read only for the names that need it.
  if ((kind == NodeKind::file && LocalModelArtifactClassifier::isModelFileName(lowercasedName)) ||
      LocalModelArtifactClassifier::classifyLowercased(lowercasedName, kind, path)) {
    return FileKindCategory::aiModel;
  }
  return std::nullopt;
}

FileKindCategory categoryOfExtension(std::string_view extension) {
  const auto& map = extensionMap();
  const auto found = map.find(extension);
  return found == map.end() ? FileKindCategory::other : found->second;
}

}  // namespace

std::optional<FileKindCategory> FileKindPalette::specialCategory(std::string_view /*name*/,
                                                                 std::string_view lowercasedName, NodeKind kind,
                                                                 std::string_view path) {
  if (const auto special = specialCategoryBeforeToolStorage(lowercasedName, kind, path)) {
    return special;
  }
  if (LocalModelArtifactClassifier::recognizedStorageKind(kind, path)) {
    return FileKindCategory::toolData;
  }
  return std::nullopt;
}

FileKindCategory FileKindPalette::category(std::string_view name, NodeKind kind, std::string_view path) {
  return category(name, kind, path, true);
}

FileKindCategory FileKindPalette::category(std::string_view name, NodeKind kind, std::string_view path,
                                           bool pathMayNameToolStorage) {
  if (kind == NodeKind::symlink) {
    return FileKindCategory::symlink;  // decided before the name is even lower-cased
  }
  const LowercasedText lower(name);
  if (pathMayNameToolStorage) {
    if (const auto special = specialCategory(name, lower.view(), kind, path)) {
      return *special;
    }
  } else if (const auto special = specialCategoryBeforeToolStorage(lower.view(), kind, path)) {
    return *special;
  }
  return categoryOfExtension(extensionOfLowercased(lower.view()));
}

FileKindCategory FileKindPalette::categoryForBundlePath(std::string_view name, NodeKind kind, std::string_view path) {
  for (const std::string& component : LocalModelArtifactClassifier::lowercasedPathComponents(path)) {
    if (component.ends_with(".app")) {
      return FileKindCategory::app;
    }
  }
  return category(name, kind, path);
}

std::string FileKindPalette::fileExtension(std::string_view name) {
  return std::string(extensionOfLowercased(lowercased(name)));
}

std::span<const FileKindPalette::ExtensionEntry> FileKindPalette::extensionTable() { return kExtensions; }

}  // namespace quorrel
