#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/layout/OKLCh.h"
#include "core/index/records/NodeKind.h"

namespace quorrel {

struct CustomColorTheme;

// Which file kind an item is, and which colour it has under a theme. Decided from the item's name,
// node kind and path alone; no file is opened. Pure functions, safe on any thread; under the
// custom theme each colour look-up reads the user's palette through the settings store.
class FileKindPalette {
 public:
  FileKindPalette() = delete;

  // -- Categories ---------------------------------------------------------------------------

  // In order: a symbolic link is `symlink`; a name ending ".app" (any case) is `app`, folders
  // too; a directory is `directory`; a local AI-model file is `aiModel`; an item in recognised
  // tool storage is `toolData`; else the extension table decides, `other` when it has no entry.
  // Callers that know only a name pass it as the path too.
  static FileKindCategory category(std::string_view name, NodeKind kind, std::string_view path);
  // The same, told whether the path may mention a tool's storage folder at all (false when
  // `LocalModelArtifactClassifier::pathMentionsToolStorage` is known to be false for it): the
  // treemap knows this for each tile from the tile's folders, and the path is not scanned again.
  static FileKindCategory category(std::string_view name, NodeKind kind, std::string_view path,
                                   bool pathMayNameToolStorage);
  // The same when the name and kind decide it alone; nothing when the path must be read too (an
  // item the extension table would decide in a path that may name a tool's storage, or a name a
  // model store gives its files). A walk builds a path only for the few items this leaves open.
  static std::optional<FileKindCategory> categoryWithoutPath(std::string_view name, NodeKind kind,
                                                             bool pathMayNameToolStorage);
  // The rules before the extension table; nothing when the table decides.
  static std::optional<FileKindCategory> specialCategory(std::string_view name, std::string_view lowercasedName,
                                                         NodeKind kind, std::string_view path);
  // Like `category`, but anything whose path runs through an application bundle is `app`.
  static FileKindCategory categoryForBundlePath(std::string_view name, NodeKind kind, std::string_view path);
  // The lower-cased text after the last dot; empty when there is no dot or only a leading one.
  static std::string fileExtension(std::string_view name);

  struct ExtensionEntry {
    std::string_view extension;
    FileKindCategory category;
  };
  // Every extension the table knows, grouped by category in category order.
  static std::span<const ExtensionEntry> extensionTable();

  // -- Colours ------------------------------------------------------------------------------

  // The category's colour: the table's cell for a built-in theme, unchanged; the user's colour,
  // gamut-mapped, under `custom`.
  static OKLCh oklch(FileKindCategory category, ColorTheme theme);
  static ProceduralBand proceduralBand(ColorTheme theme);
  // The band of a custom palette: centred on its `other` colour's hue, 90 degrees wide.
  static ProceduralBand customProceduralBand(const CustomColorTheme& palette);
  // A colour for any text key (the treemap passes a directory's path), from the theme's band.
  static OKLCh proceduralColor(std::string_view key, ColorMode mode, ColorTheme theme);
  // The colour of top-folder slot `slot` (0 to 11).
  static OKLCh topFolderSlotColor(std::int64_t slot, ColorTheme theme);
  // The colour of an extension the table does not know.
  static OKLCh otherKindColor(std::string_view extension, ColorMode mode, ColorTheme theme);
  // The same from the extension's stable hash (only its low 16 bits count).
  static OKLCh otherKindColorOfHash(std::uint64_t extensionHash, ColorMode mode, ColorTheme theme);
  static double jitterStrength(ColorTheme theme);
  // One item's colour in the file-kind mode: its category's colour with lightness and chroma moved
  // a little by the low bits of its path's hash, so that neighbours of one kind stay apart.
  // Directories and symbolic links are never moved; unknown kinds move in lightness only.
  static OKLCh jitteredColor(std::string_view name, std::string_view path, NodeKind kind, ColorMode mode,
                             ColorTheme theme);
  // The same colour from all it depends on: the category, the low 16 bits of the path's hash and,
  // for `other`, of the extension's hash (of "_unknown" without one). The treemap caches colours
  // by these parts.
  static OKLCh jitteredColor(FileKindCategory category, std::uint16_t pathJitter, std::uint16_t extensionHue,
                             ColorMode mode, ColorTheme theme);
};

}  // namespace quorrel
