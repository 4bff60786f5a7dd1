/*
 * Loads a query document from standard input or a file into memory, through one bounded reading
 * loop for both.
 */
#include "cli/QueryInput.h"

#include <memory>

#include "core/cliprotocol/QuorrelCLIInvestigationQueryContract.h"

namespace quorrel::QueryInput {
namespace {

constexpr std::size_t parserByteLimit = QuorrelCLIInvestigationQueryContract::maximumInputBytes;

}  // namespace

std::expected<std::string, QuorrelCLIQueryCommandError> readAll(std::FILE* file) {
  std::string bytes;
  char chunk[8192];
  while (bytes.size() <= parserByteLimit) {
    // Six full chunks reach the 49152-byte limit; the seventh read asks for 1 byte, and getting it
    // ends the loop one byte over.
    const std::size_t wanted = std::min(sizeof chunk, parserByteLimit + 1 - bytes.size());
    const std::size_t got = std::fread(chunk, 1, wanted, file);
    bytes.append(chunk, got);
    // A short count means the end of the input or an error; only ferror tells them apart.
    if (got < wanted) {
      if (std::ferror(file)) return std::unexpected(QuorrelCLIQueryCommandError::inputUnreadable());
      break;
    }
  }
  return bytes;
}

std::expected<std::string, QuorrelCLIQueryCommandError> read(const QuorrelCLIQuerySource& source) {
  if (std::holds_alternative<QuorrelCLIQueryStandardInput>(source)) return readAll(stdin);
  // A relative path is opened against the current folder, as typed.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen(std::get<QuorrelCLIQueryFileSource>(source).path.c_str(), "rbe"), &std::fclose);
  // A failed open and a failed read give the same error.
  if (!file) return std::unexpected(QuorrelCLIQueryCommandError::inputUnreadable());
  return readAll(file.get());
}

}  // namespace quorrel::QueryInput
