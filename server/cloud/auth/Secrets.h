#pragma once
// Random tokens, one-way digests and timing-safe comparison for the secrets this server hands out or checks.
#include <cstddef>
#include <string>

namespace cloud {

void EnsureSodium();                                // sodium_init once; throws when libsodium cannot start
std::string RandomUrlToken(std::size_t bytes);      // base64url of `bytes` random bytes
std::string RandomUid();                            // 28 letters and digits
std::string Sha256Hex(const std::string& data);
bool SecretEquals(const std::string& given, const std::string& expected);  // false when expected is empty

}  // namespace cloud
