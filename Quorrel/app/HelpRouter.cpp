#include "Quorrel/app/HelpRouter.h"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

#include "Quorrel/preferences/AppIdentity.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/fs/FilePath.h"
#include "platform/log/Logger.h"
#include "platform/process/DetachedProcess.h"

namespace quorrel {
namespace {

const Logger& helpLogger() {
  static const Logger logger(std::string(kBundleIdentifier), "Help");
  return logger;
}

bool isPlainByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && std::ranges::all_of(name, isPlainByte);
}

// A path as the path of a file URL: bytes outside the unreserved set and "/" percent-encoded.
std::string percentEncodedPath(std::string_view path) {
  std::string encoded;
  for (const char c : path) {
    if (isPlainByte(c) || c == '/' || c == '~') {
      encoded += c;
    } else {
      encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return encoded;
}

void openInDesktopBrowser(std::string_view anchor, std::string_view book) {
  const auto url = HelpRouter::topicURL(anchor, book, BundleInfo::main().resourceDirectory());
  if (!url) {
    helpLogger().error("refused to open a help topic with an unexpected name");
    return;
  }
  if (auto launched = launchDetachedProcess({"xdg-open", *url}); !launched) {
    helpLogger().error("could not open help topic {}: {}", logPublic(anchor), logPublic(launched.error().message()));
  }
}

struct OpenerSlot {
  std::mutex mutex;
  HelpRouter::Opener opener = openInDesktopBrowser;
};

OpenerSlot& openerSlot() {
  static OpenerSlot slot;
  return slot;
}

}  // namespace

void HelpRouter::openAnchor(std::string_view anchor, std::string_view book) {
  Opener opener;
  {
    std::lock_guard lock(openerSlot().mutex);
    opener = openerSlot().opener;
  }
  opener(anchor, book);
}

void HelpRouter::setOpener(Opener opener) {
  std::lock_guard lock(openerSlot().mutex);
  openerSlot().opener = std::move(opener);
}

std::optional<std::string> HelpRouter::topicURL(std::string_view anchor, std::string_view book,
                                                std::string_view resourceDirectory) {
  if (!isPlainName(anchor) || !isPlainName(book)) {
    return std::nullopt;
  }
  const std::string page = appendPathComponent(appendPathComponent(appendPathComponent(resourceDirectory, "help"), book),
                                               "index.html");
  return fmt::format("file://{}#{}", percentEncodedPath(page), anchor);
}

}  // namespace quorrel
