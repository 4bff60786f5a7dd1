/*
 * Turns a topic name into a local HTML page and hands it to the desktop's browser. openAnchor runs
 * the opener that was set, or builds desktopOpener over the bundle's resources; that one checks
 * the name, then the file, then starts xdg-open with a file URL. A failure at one of these steps,
 * or a bad exit soon afterwards, ends in reportFailure, which logs it and calls the presenter if
 * one is set. Opener and presenter share one mutex, held only while they are copied or replaced.
 */
#include "Quorrel/app/HelpRouter.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include <fmt/format.h>

#include "Quorrel/preferences/AppIdentity.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/dispatch/Clock.h"
#include "platform/fs/FilePath.h"
#include "platform/log/Logger.h"
#include "platform/process/DetachedProcess.h"

namespace quorrel {
namespace {

// An xdg-open that ends later than this handed the page to a browser that has since closed: how
// it ended says nothing about the page.
constexpr auto failureReportWindow = std::chrono::seconds(20);

const Logger& helpLogger() {
  static const Logger logger(std::string(kBundleIdentifier), "Help");
  return logger;
}

// Ranges instead of isalnum: the answer does not depend on the locale, and a negative char is
// simply refused.
bool isPlainByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// "." and ".." need their own test because "." is a plain byte. With "/" refused as well, a name
// stays a single component inside the help folder.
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
      // The cast keeps a byte above 0x7F from being formatted as a negative number: "é" in UTF-8
      // becomes "%C3%A9", and a space "%20".
      encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return encoded;
}

// xdg-open's own exit codes, in a user's words.
std::string reasonForExitStatus(int status) {
  switch (status) {
    case 2:
      return "The help page could not be found.";
    case 3:
      return "No application on this computer is set up to open web pages.";
    default:
      return "The application that opens web pages could not show the page.";
  }
}

struct RouterSlots {
  std::mutex mutex;
  HelpRouter::Opener opener;
  HelpRouter::FailurePresenter failurePresenter;
};

RouterSlots& routerSlots() {
  static RouterSlots slots;
  return slots;
}

void reportFailure(HelpOpenFailure failure) {
  helpLogger().error("could not open help topic {}: {}", logPublic(failure.anchor), logPublic(failure.reason));
  // Copied under the lock and called after it: a presenter that calls back into HelpRouter would
  // otherwise lock the same non-recursive mutex twice.
  HelpRouter::FailurePresenter presenter;
  {
    std::lock_guard lock(routerSlots().mutex);
    presenter = routerSlots().failurePresenter;
  }
  if (presenter) {
    presenter(std::move(failure));
  }
}

void openPage(std::string_view anchor, std::string_view book, const std::string& resourceDirectory) {
  const auto path = HelpRouter::topicPath(anchor, book, resourceDirectory);
  if (!path) {
    reportFailure({std::string(anchor), {}, "Quorrel has no help page by that name."});
    return;
  }
  // Asked before the launch, so that a missing or unreadable page is reported with its path and no
  // xdg-open is started for it.
  if (::access(path->c_str(), R_OK) != 0) {
    reportFailure({std::string(anchor), *path, "The help page is not installed."});
    return;
  }
  const auto started = Clock::system().now();
  // topicURL repeats the checks that topicPath has just passed on the same arguments, so the
  // dereference has a value. The callback owns its anchor and path, since the caller's views may
  // be gone by the time the process ends.
  auto launched = launchDetachedProcess(
      {"xdg-open", *HelpRouter::topicURL(anchor, book, resourceDirectory)},
      [anchor = std::string(anchor), path = *path, started](int status) {
        // Status 3 after 1 second is reported; the same status after 25 seconds is not.
        if (status != 0 && Clock::system().now() - started < failureReportWindow) {
          reportFailure({anchor, path, reasonForExitStatus(status)});
        }
      });
  if (!launched) {
    reportFailure({std::string(anchor), *path,
                   "Nothing on this computer opens web pages: xdg-open (from xdg-utils) is not installed."});
  }
}

}  // namespace

void HelpRouter::openAnchor(std::string_view anchor, std::string_view book) {
  Opener opener;
  {
    std::lock_guard lock(routerSlots().mutex);
    opener = routerSlots().opener;
  }
  if (!opener) {
    // Built for this call and not stored, so an empty slot keeps meaning the default.
    opener = desktopOpener(BundleInfo::main().resourceDirectory());
  }
  opener(anchor, book);
}

void HelpRouter::setOpener(Opener opener) {
  std::lock_guard lock(routerSlots().mutex);
  routerSlots().opener = std::move(opener);
}

void HelpRouter::setFailurePresenter(FailurePresenter presenter) {
  std::lock_guard lock(routerSlots().mutex);
  routerSlots().failurePresenter = std::move(presenter);
}

HelpRouter::Opener HelpRouter::desktopOpener(std::string resourceDirectory) {
  return [resourceDirectory = std::move(resourceDirectory)](std::string_view anchor, std::string_view book) {
    openPage(anchor, book, resourceDirectory);
  };
}

std::optional<std::string> HelpRouter::topicPath(std::string_view anchor, std::string_view book,
                                                 std::string_view resourceDirectory) {
  if (book != bookName || !isPlainName(anchor)) {
    return std::nullopt;
  }
  return appendPathComponent(appendPathComponent(resourceDirectory, "help"), std::string(anchor) + ".html");
}

std::optional<std::string> HelpRouter::topicURL(std::string_view anchor, std::string_view book,
                                                std::string_view resourceDirectory) {
  const auto path = topicPath(anchor, book, resourceDirectory);
  return path ? std::optional("file://" + percentEncodedPath(*path)) : std::nullopt;
}

}  // namespace quorrel
