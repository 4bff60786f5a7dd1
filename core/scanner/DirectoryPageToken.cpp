/*
 * Ties an open directory stream to its token, which closes it once, on destruction.
 */
#include "core/scanner/DirectoryPageToken.h"

#include <utility>

namespace quorrel {

DirectoryPageToken::DirectoryPageToken(std::string directory, DIR* stream)
    : directory_(std::move(directory)), stream_(stream) {}

DirectoryPageToken::~DirectoryPageToken() { closedir(stream_); }

}  // namespace quorrel
