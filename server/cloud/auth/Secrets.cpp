/*
 * Wraps libsodium's random source, SHA-256 and constant-time comparison. The functions that use
 * libsodium call EnsureSodium first, so callers need no setup of their own.
 */
#include "server/cloud/auth/Secrets.h"

#include <sodium.h>

#include <stdexcept>

#include "server/cloud/auth/Base64Url.h"

namespace cloud {

void EnsureSodium() {
    // The static runs sodium_init once, even with several threads arriving together, and keeps its
    // result, so after a failure later calls throw too.
    static const int result = sodium_init();
    if (result < 0) throw std::runtime_error("libsodium failed to initialise");
}

// Without padding, 32 bytes become 43 characters.
std::string RandomUrlToken(std::size_t bytes) {
    EnsureSodium();
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return Base64UrlEncode(raw);
}

std::string RandomUid() {
    EnsureSodium();
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string uid(28, '\0');
    // Subtracting 1 leaves out the terminating NUL, and randombytes_uniform picks each of the 62
    // characters with equal chance, which a plain remainder would not.
    for (char& c : uid) c = alphabet[randombytes_uniform(sizeof(alphabet) - 1)];
    return uid;
}

std::string Sha256Hex(const std::string& data) {
    EnsureSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof(hex), digest, sizeof(digest));
    return hex;
}

bool SecretEquals(const std::string& given, const std::string& expected) {
    // Otherwise an unset secret would match an empty given one.
    if (expected.empty()) return false;
    EnsureSodium();
    // Digests have equal lengths, so the comparison time says nothing about the secret's length or content.
    unsigned char a[crypto_hash_sha256_BYTES];
    unsigned char b[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(a, reinterpret_cast<const unsigned char*>(given.data()), given.size());
    crypto_hash_sha256(b, reinterpret_cast<const unsigned char*>(expected.data()), expected.size());
    return sodium_memcmp(a, b, sizeof(a)) == 0;
}

}  // namespace cloud
