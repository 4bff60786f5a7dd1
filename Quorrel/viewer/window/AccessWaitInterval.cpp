/*
 * Maps a kind of wait to fixed text; the views refer to string literals, so they stay valid
 * throughout the run.
 */
#include "Quorrel/viewer/window/AccessWaitInterval.h"

namespace quorrel {

std::string_view accessWaitText(AccessWaitKind kind) {
  switch (kind) {
    case AccessWaitKind::authorize:
      return "Waiting for folder or volume access";
    case AccessWaitKind::reauthorize:
      return "Waiting to renew folder or volume access";
  }
  return {};
}

}  // namespace quorrel
