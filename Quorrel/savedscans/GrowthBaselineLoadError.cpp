/*
 * Turns a load error into a sentence by visiting its variant: a cancellation has a fixed text,
 * while a file or decode error supplies its own message unchanged.
 */
#include "Quorrel/savedscans/GrowthBaselineLoadError.h"

namespace quorrel {
namespace {

struct LoadErrorSentence {
  std::string operator()(const GrowthBaselineLoadError::Cancelled&) const {
    return "Loading the starting scan was cancelled.";
  }
  std::string operator()(const FileError& error) const { return error.message(); }
  std::string operator()(const BaselineDecodeError& error) const { return error.message(); }
};

}  // namespace

std::string GrowthBaselineLoadError::message() const { return std::visit(LoadErrorSentence{}, payload); }

}  // namespace quorrel
