/*
 * Computes SHA-256 digests through OpenSSL, either piece by piece or for one text in a single
 * call. Construction starts the digest, updates feed it in order, and finishing yields the result.
 * OpenSSL failures go to the invariant check, not back to the caller.
 */
#include "platform/crypto/Sha256.h"

#include <openssl/evp.h>

#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// Fetched once: looking the algorithm up again for every digest costs a lock and a search.
const EVP_MD* sha256Algorithm() {
  // Kept for the life of the process, so it is not paired with a free.
  static EVP_MD* const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  requireInvariant(algorithm != nullptr, "OpenSSL offers no SHA-256");
  return algorithm;
}

}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  requireInvariant(context_ != nullptr, "could not create a SHA-256 context");
  requireInvariant(EVP_DigestInit_ex(context_, sha256Algorithm(), nullptr) == 1, "could not start a SHA-256 digest");
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::update(std::span<const std::byte> bytes) {
  requireInvariant(EVP_DigestUpdate(context_, bytes.data(), bytes.size()) == 1, "SHA-256 refused input");
}

void Sha256::updateBigEndian(std::int64_t value) { update(bigEndianBytes(value)); }

std::array<std::byte, 8> bigEndianBytes(std::int64_t value) {
  std::array<std::byte, 8> bytes{};
  auto bits = static_cast<std::uint64_t>(value);
  // Fills from the last byte backwards: 258 ends in 01 02 after six zero bytes, and -1 gives eight
  // FF bytes.
  for (std::size_t index = bytes.size(); index > 0; --index) {
    bytes[index - 1] = static_cast<std::byte>(bits & 0xFF);
    bits >>= 8;
  }
  return bytes;
}

Sha256::Digest Sha256::finish() {
  Digest digest{};
  unsigned int length = 0;
  // This finalises the context and nothing here starts it again, so an object yields one digest
  // and takes no input afterwards.
  requireInvariant(EVP_DigestFinal_ex(context_, digest.data(), &length) == 1 && length == digest.size(),
                   "SHA-256 could not finish");
  return digest;
}

std::string sha256Hex(std::string_view text) {
  Sha256 digest;
  digest.update(std::as_bytes(std::span(text.data(), text.size())));
  return hexString(digest.finish());
}

}  // namespace quorrel
