/*
 * Signs and verifies ES256 JWTs with one P-256 key kept in a PEM file. The constructor loads that
 * key, or creates and stores it when the file yields nothing, and derives the key id from its
 * public half. Sign puts the id in the token header, and PublicJwk publishes the public key under
 * the same id so that others can find it. OpenSSL handles signatures as DER while JWTs carry raw r
 * || s, so Sign and Verify convert in opposite directions.
 */
#include "server/cloud/auth/TokenSigner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "server/cloud/auth/Base64Url.h"

namespace cloud {

namespace {

// Width of r, s, x and y for P-256, which makes a raw signature 64 bytes.
constexpr int kCoordinateBytes = 32;

// These deleters let unique_ptr release OpenSSL objects on the throws and early returns below.
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct SigFree {
    void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using SigPtr = std::unique_ptr<ECDSA_SIG, SigFree>;

// A missing, unreadable or empty file gives an empty string alike. The constructor then tries to
// create a key, but an existing file is not replaced, so an unreadable one ends in an exception
// instead of a lost key.
std::string ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return out;
}

PkeyPtr ParseKey(const std::string& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    PkeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    // ES256 needs a 256-bit elliptic curve key, so an RSA key, for example, is refused here rather
    // than failing at the first signature.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC || EVP_PKEY_get_bits(key.get()) != 256) return nullptr;
    return key;
}

std::string KeyToPem(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("cannot encode the signing key");
    char* data = nullptr;
    // The buffer still belongs to the BIO, so it is copied out before the BIO is freed on return.
    const long len = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(len));
}

// Written to a private temporary file and linked into place, so a crash never leaves half a key and two
// starts racing on one folder end up with the same key.
void StoreNewKey(const std::string& path, const std::string& pem) {
    // The process id keeps two starting processes from writing to the same temporary file.
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + tmp + ": " + std::strerror(errno));
    // fsync comes before the link, so the final name never appears ahead of the key's contents.
    const bool written = ::write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("cannot write " + tmp);
    }
    // Unlike rename, link fails when the target exists, so the first key stored stays.
    const int linked = ::link(tmp.c_str(), path.c_str());
    // Saved at once, because the unlink may overwrite errno.
    const int linkErrno = errno;
    ::unlink(tmp.c_str());
    // EEXIST is no failure: another process stored its key first, and the constructor reads that
    // one back.
    if (linked != 0 && linkErrno != EEXIST)
        throw std::runtime_error("cannot store the signing key at " + path + ": " + std::strerror(linkErrno));
}

std::string Sha256Raw(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(md), len);
}

}  // namespace

struct TokenSigner::Key {
    PkeyPtr pkey;
};

TokenSigner::TokenSigner(const std::string& keyPath) : key_(std::make_unique<Key>()) {
    std::string pem = ReadFile(keyPath);
    if (pem.empty()) {
        PkeyPtr fresh(EVP_EC_gen("P-256"));
        if (!fresh) throw std::runtime_error("cannot generate a signing key");
        StoreNewKey(keyPath, KeyToPem(fresh.get()));
        // Read back rather than taken from fresh, since the file may hold the key of another
        // process that was quicker.
        pem = ReadFile(keyPath);
    }
    ::chmod(keyPath.c_str(), 0600);
    key_->pkey = ParseKey(pem);
    if (!key_->pkey) throw std::runtime_error("the signing key at " + keyPath + " is not a P-256 private key");

    // A null pointer makes i2d_PUBKEY allocate the buffer, which is then ours to free.
    unsigned char* der = nullptr;
    const int derLen = i2d_PUBKEY(key_->pkey.get(), &der);
    if (derLen <= 0) throw std::runtime_error("cannot encode the public key");
    const std::string pub(reinterpret_cast<const char*>(der), static_cast<size_t>(derLen));
    OPENSSL_free(der);
    // The id depends on the public key alone, so it survives restarts. The 32-byte digest encodes
    // to 43 characters, of which the first 16 are kept.
    keyId_ = Base64UrlEncode(Sha256Raw(pub)).substr(0, 16);
}

// Defaulted here, where Key is a complete type and can be deleted.
TokenSigner::~TokenSigner() = default;

// The signature covers the encoded header, the dot and the encoded claims exactly as they appear
// in the token.
std::string TokenSigner::Sign(const nlohmann::json& claims) const {
    const nlohmann::json header = {{"alg", "ES256"}, {"kid", keyId_}, {"typ", "JWT"}};
    const std::string input = Base64UrlEncode(header.dump()) + "." + Base64UrlEncode(claims.dump());

    MdCtxPtr ctx(EVP_MD_CTX_new());
    size_t derLen = 0;
    // With no output buffer, EVP_DigestSign only reports the largest size a signature can have.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_->pkey.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &derLen, reinterpret_cast<const unsigned char*>(input.data()),
                       input.size()) != 1)
        throw std::runtime_error("signing failed");
    std::string der(derLen, '\0');
    // This call sets derLen to the real length, often shorter than the buffer, so the parsing
    // below goes by derLen and not by der.size().
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(der.data()), &derLen,
                       reinterpret_cast<const unsigned char*>(input.data()), input.size()) != 1)
        throw std::runtime_error("signing failed");

    // JWS wants the fixed-width r || s, not OpenSSL's DER sequence.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    SigPtr sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(derLen)));
    if (!sig) throw std::runtime_error("signing failed");
    std::string raw(2 * kCoordinateBytes, '\0');
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    // DER drops leading zeros, so r may come out as 31 bytes; BN_bn2binpad pads it on the left to
    // 32, which keeps s at offset 32.
    if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), out, kCoordinateBytes) != kCoordinateBytes ||
        BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), out + kCoordinateBytes, kCoordinateBytes) != kCoordinateBytes)
        throw std::runtime_error("signing failed");
    return input + "." + Base64UrlEncode(raw);
}

nlohmann::json TokenSigner::PublicJwk() const {
    // Starting as null has OpenSSL allocate both numbers, and lets BN_free run on either one if a
    // step fails.
    BIGNUM* x = nullptr;
    BIGNUM* y = nullptr;
    std::string raw(2 * kCoordinateBytes, '\0');
    auto* out = reinterpret_cast<unsigned char*>(raw.data());
    const bool ok = EVP_PKEY_get_bn_param(key_->pkey.get(), OSSL_PKEY_PARAM_EC_PUB_X, &x) == 1 &&
                    EVP_PKEY_get_bn_param(key_->pkey.get(), OSSL_PKEY_PARAM_EC_PUB_Y, &y) == 1 &&
                    BN_bn2binpad(x, out, kCoordinateBytes) == kCoordinateBytes &&
                    BN_bn2binpad(y, out + kCoordinateBytes, kCoordinateBytes) == kCoordinateBytes;
    BN_free(x);
    BN_free(y);
    if (!ok) throw std::runtime_error("cannot read the public key");
    return {{"kty", "EC"},
            {"crv", "P-256"},
            {"x", Base64UrlEncode(std::string_view(raw).substr(0, kCoordinateBytes))},
            {"y", Base64UrlEncode(std::string_view(raw).substr(kCoordinateBytes))},
            {"kid", keyId_},
            {"alg", "ES256"},
            {"use", "sig"}};
}

// Returns the claims when the signature matches this key, and nullopt for malformed or foreign
// tokens. It does not look at expiry, issuer or audience, so the caller has to check those.
std::optional<nlohmann::json> TokenSigner::Verify(const std::string& jwt) const {
    const auto dot1 = jwt.find('.');
    if (dot1 == std::string::npos) return std::nullopt;
    const auto dot2 = jwt.find('.', dot1 + 1);
    // Exactly two dots are accepted, so the token has three parts.
    if (dot2 == std::string::npos || jwt.find('.', dot2 + 1) != std::string::npos) return std::nullopt;
    const auto headerText = Base64UrlDecode(std::string_view(jwt).substr(0, dot1));
    const auto claimsText = Base64UrlDecode(std::string_view(jwt).substr(dot1 + 1, dot2 - dot1 - 1));
    const auto raw = Base64UrlDecode(std::string_view(jwt).substr(dot2 + 1));
    if (!headerText || !claimsText || !raw || raw->size() != 2 * kCoordinateBytes) return std::nullopt;
    const auto header = nlohmann::json::parse(*headerText, nullptr, false);
    // The algorithm is fixed here, so a token cannot choose another one through its own header.
    if (!header.is_object() || !header.contains("alg") || header["alg"] != "ES256") return std::nullopt;

    const auto* bytes = reinterpret_cast<const unsigned char*>(raw->data());
    SigPtr sig(ECDSA_SIG_new());
    BIGNUM* r = BN_bin2bn(bytes, kCoordinateBytes, nullptr);
    BIGNUM* s = BN_bin2bn(bytes + kCoordinateBytes, kCoordinateBytes, nullptr);
    // On success ECDSA_SIG_set0 takes over r and s and sig frees them; on failure they are still
    // ours, hence the BN_free calls.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return std::nullopt;
    }
    unsigned char* der = nullptr;
    // EVP_DigestVerify expects DER, so the raw pair is encoded again first.
    const int derLen = i2d_ECDSA_SIG(sig.get(), &der);
    if (derLen <= 0) return std::nullopt;
    MdCtxPtr ctx(EVP_MD_CTX_new());
    // dot2 serves as the length of the signed text: in "aa.bb.cc" it is 5, which covers "aa.bb".
    const bool ok = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_->pkey.get()) == 1 &&
                    EVP_DigestVerify(ctx.get(), der, static_cast<size_t>(derLen),
                                     reinterpret_cast<const unsigned char*>(jwt.data()), dot2) == 1;
    OPENSSL_free(der);
    if (!ok) return std::nullopt;
    // Claims are parsed only once the signature holds, and a payload that is not a JSON object is
    // refused even then.
    auto claims = nlohmann::json::parse(*claimsText, nullptr, false);
    if (!claims.is_object()) return std::nullopt;
    return claims;
}

}  // namespace cloud
