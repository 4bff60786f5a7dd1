/*
 * Computes and compares the keyed proofs of the exchange; both kinds go through one helper and
 * differ only in their label, so a request proof cannot be sent back as the reply to the same
 * nonce.
 */
#include "core/cliprotocol/QuorrelCLIExchangeProof.h"

#include <array>

#include "core/cliprotocol/HmacSha256.h"
#include "platform/format/HexText.h"
#include "platform/random/RandomNumbers.h"

namespace quorrel::QuorrelCLIExchangeProof {
namespace {

std::string labelledProof(std::string_view label, std::string_view secret, std::uint16_t port,
                          std::string_view nonce) {
  // The newlines keep the fields apart: port 80 with nonce "1a" and port 801 with nonce "a" would
  // otherwise hash the same text.
  std::string message(label);
  message += '\n';
  message += std::to_string(port);
  message += '\n';
  message += nonce;
  return hexString(hmacSha256(secret, message));
}

}  // namespace

std::string newNonce() {
  std::array<std::uint8_t, 16> bytes{};
  fillRandomBytes(bytes);
  return hexString(bytes);
}

std::string requestProof(std::string_view secret, std::uint16_t port, std::string_view nonce) {
  return labelledProof("quorrel-cli-request", secret, port, nonce);
}

std::string replyProof(std::string_view secret, std::uint16_t port, std::string_view nonce) {
  return labelledProof("quorrel-cli-reply", secret, port, nonce);
}

bool sameProof(std::string_view given, std::string_view expected) {
  // A length mismatch sets a bit that the later ORs cannot clear. The loop's length depends on
  // `expected` alone.
  unsigned char difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const unsigned char byte = index < given.size() ? static_cast<unsigned char>(given[index]) : 0;
    difference |= static_cast<unsigned char>(byte ^ static_cast<unsigned char>(expected[index]));
  }
  return difference == 0;
}

}  // namespace quorrel::QuorrelCLIExchangeProof
