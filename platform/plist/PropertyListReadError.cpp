/*
 * Turns the error's code into an English sentence that says why a property list could not be read.
 */
#include "platform/plist/PropertyListReadError.h"

namespace quorrel {

std::string PropertyListReadError::message() const {
  switch (code) {
    case PropertyListReadErrorCode::unreadable:
      return "The data is not a readable XML or binary property list.";
    case PropertyListReadErrorCode::tooLarge:
      return "The property list is larger than 4 GiB, more than can be read.";
    case PropertyListReadErrorCode::nestedTooDeeply:
      return "The property list nests its arrays and dictionaries too deeply to be read.";
  }
  // A code without a case above ends here with an empty message.
  return {};
}

}  // namespace quorrel
