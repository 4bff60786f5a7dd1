/*
 * Turns a refused saved scan's error into one English sentence for people. message() hands the
 * payload to std::visit, which picks the MessageOf overload for the alternative held, and that
 * overload formats the limit, number or names stored in it. Names are stored as bytes, so they
 * pass through lossyUTF8 here, for display, while the payload keeps them unchanged for comparison.
 */
#include "core/documents/savedscan/SavedScanDocumentValidationError.h"

#include <fmt/format.h>

#include "platform/format/LossyUTF8.h"

namespace quorrel {
namespace {

// std::visit needs an overload for every alternative of Payload, so a new alternative without one
// here does not compile.
struct MessageOf {
  using E = SavedScanDocumentValidationError;

  std::string operator()(const E::InputTooLarge& e) const {
    return fmt::format("The saved scan is larger than the limit of {} bytes.", e.limitBytes);
  }
  std::string operator()(const E::JsonTooDeep& e) const {
    return fmt::format("The saved scan's text nests deeper than the limit of {} levels.", e.limit);
  }
  // The found text is an argument, not part of the format string, so braces in it are printed as
  // they stand: "a{}b" stays "a{}b".
  std::string operator()(const E::InvalidFormatIdentifier& e) const {
    return fmt::format("The file is not a saved scan (its format is \"{}\").", lossyUTF8(e.found));
  }
  std::string operator()(const E::UnsupportedSchemaVersion& e) const {
    return fmt::format("The saved scan has schema version {}, which this version of Quorrel cannot read.", e.found);
  }
  std::string operator()(const E::NegativeSize& e) const {
    return fmt::format("The item \"{}\" has a negative size.", lossyUTF8(e.nodeName));
  }
  std::string operator()(const E::NegativeFileCount& e) const {
    return fmt::format("The item \"{}\" has a negative file count.", lossyUTF8(e.nodeName));
  }
  std::string operator()(const E::FileCountTooLarge& e) const {
    return fmt::format("The item \"{}\" has a file count too large to hold.", lossyUTF8(e.nodeName));
  }
  // Both fields are strings, so swapping the arguments would still compile but name the child as
  // the folder.
  std::string operator()(const E::DuplicateChildName& e) const {
    return fmt::format("The folder \"{}\" lists the item \"{}\" more than once.", lossyUTF8(e.parentName),
                       lossyUTF8(e.childName));
  }
  std::string operator()(const E::TooManyNodes& e) const {
    return fmt::format("The saved scan has more than the limit of {} items.", e.limit);
  }
  std::string operator()(const E::TreeTooDeep& e) const {
    return fmt::format("The saved scan's folders nest deeper than the limit of {} levels.", e.limit);
  }
  // Nothing to quote here, as the fault is the missing label itself; the overload must still exist
  // for the visit.
  std::string operator()(const E::EmptySourceLabel&) const { return "The saved scan does not name what was scanned."; }
  std::string operator()(const E::EmptyRootName&) const { return "The saved scan's root item has no name."; }
  std::string operator()(const E::UnsupportedFileType&) const {
    return "A saved scan can only be read from a regular file, not from a link, folder, pipe or device.";
  }
  // The name may be empty, which shows as "" in the sentence; the quotes keep that case readable.
  std::string operator()(const E::InvalidChildName& e) const {
    return fmt::format("The saved scan lists an item named \"{}\", which is not a single name.",
                       lossyUTF8(e.childName));
  }
  std::string operator()(const E::FileWithChildren& e) const {
    return fmt::format("The item \"{}\" is not a folder but lists items inside it.", lossyUTF8(e.nodeName));
  }
};

}  // namespace

// A default-constructed error holds the first alternative, InputTooLarge with limitBytes 0, so it
// reads as "larger than the limit of 0 bytes".
std::string SavedScanDocumentValidationError::message() const { return std::visit(MessageOf{}, payload); }

}  // namespace quorrel
