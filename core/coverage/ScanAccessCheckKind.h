#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What kind of place an access check probed: the scan root, or a protected place beneath it (the
// user's desktop, documents and downloads folders, media libraries, cloud-drive folders, other
// apps' data, application bundles, other users' home folders).
enum class ScanAccessCheckKind {
  scanRoot,
  desktop,
  documents,
  downloads,
  musicLibrary,
  photoLibrary,
  fileProviderDomain,
  otherAppData,
  appBundle,
  otherUserHome,
};

template <>
struct RawValueNames<ScanAccessCheckKind> {
  static constexpr std::array<std::string_view, 10> names{
      "scan_root",
      "desktop",
      "documents",
      "downloads",
      "music_library",
      "photo_library",
      "file_provider_domain",
      "other_app_data",
      "app_bundle",
      "other_user_home",
  };
};

}  // namespace quorrel
