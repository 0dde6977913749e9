#include "server/cloud/auth/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>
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

// OpenSSL's SHA-256 uses the processor's SHA instructions where it has them: an ID token's digest
// is taken on every database request that carries one.
std::string Sha256Hex(const std::string& data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(SHA256_DIGEST_LENGTH * 2, '\0');
    for (std::size_t i = 0; i < SHA256_DIGEST_LENGTH; ++i) {
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    return out;
}

bool SecretEquals(const std::string& given, const std::string& expected) {
    if (expected.empty()) return false;
    // Digests have equal lengths, so the comparison time says nothing about the secret's length or content.
    unsigned char a[SHA256_DIGEST_LENGTH];
    unsigned char b[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(given.data()), given.size(), a);
    SHA256(reinterpret_cast<const unsigned char*>(expected.data()), expected.size(), b);
    return CRYPTO_memcmp(a, b, sizeof(a)) == 0;
}

}  // namespace cloud
