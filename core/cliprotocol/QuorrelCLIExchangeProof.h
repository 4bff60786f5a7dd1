#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorrel::QuorrelCLIExchangeProof {

// How the tool and the app prove to each other that both hold the launch's secret without ever
// sending it: whoever listens on the port could read a secret sent in the clear, and answer with
// it. The tool sends a fresh nonce and a proof of the request; the app answers with a proof of the
// reply. Both are HMAC-SHA256 under the secret of a label, the port and the nonce, in lower-case
// hexadecimal: bound to the port, a proof taken by a process that took over a port the app left
// is worth nothing on the port the app listens on now.

// A nonce for one request: 128 random bits in hexadecimal.
std::string newNonce();

std::string requestProof(std::string_view secret, std::uint16_t port, std::string_view nonce);
std::string replyProof(std::string_view secret, std::uint16_t port, std::string_view nonce);

// Compares two proofs without an early exit, so that the time a refusal takes does not tell how
// much of a guess was right.
bool sameProof(std::string_view given, std::string_view expected);

}  // namespace quorrel::QuorrelCLIExchangeProof
