#include "platform/format/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>

namespace quorrel {
namespace {

bool isAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// OpenSSL's decoder skips whitespace and accepts padding in odd places; the form we accept is
// checked here first, so a hand-edited value cannot decode to something else.
bool isCanonicalForm(std::string_view text) {
  if (text.size() % 4 != 0) {
    return false;
  }
  const std::size_t body = text.find_last_not_of('=') + 1;
  if (text.size() - body > 2) {
    return false;
  }
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(body), isAlphabet);
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.empty()) {
    return std::string();
  }
  if (!isCanonicalForm(text)) {
    return std::nullopt;
  }
  std::string bytes(3 * (text.size() / 4), '\0');
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) {
    return std::nullopt;
  }
  // EVP_DecodeBlock counts the bytes that padding stands for; drop them.
  const auto padding = static_cast<std::size_t>(std::count(text.end() - 2, text.end(), '='));
  bytes.resize(static_cast<std::size_t>(written) - padding);
  return bytes;
}

}  // namespace quorrel
