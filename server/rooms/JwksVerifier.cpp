#include <httplib.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "server/cloud/auth/Base64Url.h"  // header-only; the same JWT encoding as the identity service
#include "server/common/http/Url.h"
#include "server/rooms/TokenVerifier.h"

#include "server/rooms/Logging.h"

namespace rooms {
namespace {

using json = nlohmann::json;

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using PkeyPtr = std::shared_ptr<EVP_PKEY>;

struct Key {
    std::string alg;  // "ES256" or "RS256"
    PkeyPtr pkey;
};

PkeyPtr FromParams(const char* type, OSSL_PARAM_BLD* bld) {
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr);
    EVP_PKEY* key = nullptr;
    if (params && ctx && EVP_PKEY_fromdata_init(ctx) == 1) EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    return key ? PkeyPtr(key, PkeyFree{}) : nullptr;
}

std::optional<Key> ParseJwk(const json& k) {
    const auto text = [&](const char* name) {
        auto it = k.find(name);
        return it != k.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (text("use") != "" && text("use") != "sig") return std::nullopt;
    Key out;
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    if (!bld) return std::nullopt;
    if (text("kty") == "EC" && text("crv") == "P-256") {
        auto x = cloud::Base64UrlDecode(text("x")), y = cloud::Base64UrlDecode(text("y"));
        if (x && y && x->size() == 32 && y->size() == 32) {
            std::string point = "\x04" + *x + *y;
            OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
            OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
            out.alg = "ES256";
            out.pkey = FromParams("EC", bld);
        }
    } else if (text("kty") == "RSA") {
        auto n = cloud::Base64UrlDecode(text("n")), e = cloud::Base64UrlDecode(text("e"));
        if (n && e && n->size() >= 256) {
            BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n->data()), static_cast<int>(n->size()), nullptr);
            BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e->data()), static_cast<int>(e->size()), nullptr);
            if (bn && be) {
                OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn);
                OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, be);
                out.alg = "RS256";
                out.pkey = FromParams("RSA", bld);
            }
            BN_free(bn);
            BN_free(be);
        }
    }
    OSSL_PARAM_BLD_free(bld);
    if (!out.pkey) return std::nullopt;
    if (!text("alg").empty() && text("alg") != out.alg) return std::nullopt;
    return out;
}

bool VerifySignature(const Key& key, std::string_view input, const std::string& sig) {
    std::string der;
    if (key.alg == "ES256") {
        // JWS carries r || s; OpenSSL wants the DER sequence.
        if (sig.size() != 64) return false;
        const auto* b = reinterpret_cast<const unsigned char*>(sig.data());
        ECDSA_SIG* s = ECDSA_SIG_new();
        BIGNUM* r = BN_bin2bn(b, 32, nullptr);
        BIGNUM* ss = BN_bin2bn(b + 32, 32, nullptr);
        if (!s || !r || !ss || ECDSA_SIG_set0(s, r, ss) != 1) {
            BN_free(r);
            BN_free(ss);
            ECDSA_SIG_free(s);
            return false;
        }
        unsigned char* d = nullptr;
        const int len = i2d_ECDSA_SIG(s, &d);
        ECDSA_SIG_free(s);
        if (len <= 0) return false;
        der.assign(reinterpret_cast<char*>(d), static_cast<std::size_t>(len));
        OPENSSL_free(d);
    } else {
        der = sig;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key.pkey.get()) == 1 &&
                    EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(der.data()), der.size(),
                                     reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

class JwksVerifier final : public TokenVerifier {
public:
    explicit JwksVerifier(JwksSettings s) : s_(std::move(s)) {
        if (!s_.nowSeconds)
            s_.nowSeconds = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
        worker_ = std::thread([this] { Loop(); });
    }
    ~JwksVerifier() override {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        worker_.join();
    }

    TokenCheck Check(const std::string& token) override {
        TokenCheck out;
        const auto d1 = token.find('.');
        const auto d2 = d1 == std::string::npos ? d1 : token.find('.', d1 + 1);
        if (d2 == std::string::npos || token.find('.', d2 + 1) != std::string::npos || token.size() > 16384) return out;
        const auto headerText = cloud::Base64UrlDecode(std::string_view(token).substr(0, d1));
        const auto claimsText = cloud::Base64UrlDecode(std::string_view(token).substr(d1 + 1, d2 - d1 - 1));
        const auto sig = cloud::Base64UrlDecode(std::string_view(token).substr(d2 + 1));
        if (!headerText || !claimsText || !sig) return out;
        const json header = json::parse(*headerText, nullptr, false);
        if (!header.is_object() || !header.contains("kid") || !header["kid"].is_string() || !header.contains("alg") ||
            !header["alg"].is_string())
            return out;
        const std::string kid = header["kid"];
        std::optional<Key> key;
        {
            std::lock_guard lock(m_);
            auto it = keys_.find(kid);
            if (it != keys_.end()) {
                key = it->second;
            } else {
                // An unknown key id may be a rotation we have not seen yet: fetch again, at most once
                // per retry period, and hold the check meanwhile.
                const std::int64_t t = s_.nowSeconds();
                if (!loaded_ || t - lastFetch_ >= s_.retrySeconds || fetching_) {
                    if (!fetching_) {
                        refresh_ = true;
                        cv_.notify_all();
                    }
                    out.status = TokenCheck::Status::Pending;
                }
                return out;
            }
        }
        if (header["alg"] != key->alg) return out;
        if (!VerifySignature(*key, std::string_view(token).substr(0, d2), *sig)) return out;
        const json c = json::parse(*claimsText, nullptr, false);
        if (!c.is_object()) return out;
        const auto text = [&](const char* name) {
            auto it = c.find(name);
            return it != c.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        bool audOk = text("aud") == s_.audience;
        if (auto a = c.find("aud"); a != c.end() && a->is_array())
            for (const auto& v : *a) audOk = audOk || (v.is_string() && v == s_.audience);
        if (text("iss") != s_.issuer || !audOk) return out;
        const std::string sub = text("sub");
        if (sub.empty() || sub.size() > 128) return out;
        const auto exp = c.find("exp"), iat = c.find("iat");
        if (exp == c.end() || !exp->is_number() || iat == c.end() || !iat->is_number()) return out;
        const std::int64_t t = s_.nowSeconds();
        if (iat->get<double>() > static_cast<double>(t + s_.clockSkewSeconds)) return out;
        if (exp->get<double>() <= static_cast<double>(t)) {
            out.status = TokenCheck::Status::Expired;
            return out;
        }
        out.status = TokenCheck::Status::Ok;
        out.uid = sub;
        out.issuedAt = static_cast<std::int64_t>(iat->get<double>());
        if (auto g = c.find("session_generation"); g != c.end() && g->is_number_integer()) out.generation = g->get<std::int64_t>();
        out.name = text("name");
        return out;
    }

private:
    // The key set's text and how long it may be kept; nullopt when it could not be had.
    std::optional<std::pair<std::string, int>> Fetch() {
        if (s_.source.rfind("http://", 0) != 0 && s_.source.rfind("https://", 0) != 0) {
            std::ifstream in(s_.source);
            if (!in) return std::nullopt;
            std::stringstream ss;
            ss << in.rdbuf();
            return std::make_pair(ss.str(), s_.refreshSeconds);
        }
        const auto address = server::http::SplitHttpAddress(s_.source);
        if (!address) return std::nullopt;
        httplib::Client client(address->origin);
        client.set_connection_timeout(3);
        client.set_read_timeout(5);
        std::string target = address->path.empty() ? "/" : address->path;
        if (!address->query.empty()) target += "?" + address->query;
        auto res = client.Get(target);
        if (!res || res->status != 200) return std::nullopt;
        int keep = s_.refreshSeconds;
        if (const auto maxAge = server::http::MaxAgeSeconds(res->get_header_value("Cache-Control")))
            keep = std::max(60, std::min(keep, *maxAge));
        return std::make_pair(res->body, keep);
    }

    void Loop() {
        std::unique_lock lock(m_);
        std::int64_t nextRefresh = 0;
        while (!stop_) {
            if (refresh_ || s_.nowSeconds() >= nextRefresh) {
                refresh_ = false;
                fetching_ = true;
                lock.unlock();
                auto got = Fetch();
                std::map<std::string, Key> parsed;
                bool ok = false;
                if (got) {
                    const json doc = json::parse(got->first, nullptr, false);
                    if (doc.is_object() && doc.contains("keys") && doc["keys"].is_array()) {
                        ok = true;
                        for (const auto& k : doc["keys"])
                            if (k.is_object() && k.contains("kid") && k["kid"].is_string())
                                if (auto key = ParseJwk(k)) parsed.emplace(k["kid"].get<std::string>(), std::move(*key));
                    }
                }
                lock.lock();
                fetching_ = false;
                lastFetch_ = s_.nowSeconds();
                if (ok) {
                    keys_ = std::move(parsed);
                    loaded_ = true;
                    nextRefresh = lastFetch_ + got->second;
                } else {
                    Log("signing keys: cannot fetch {}", s_.source);
                    nextRefresh = lastFetch_ + s_.retrySeconds;
                }
                continue;
            }
            cv_.wait_for(lock, std::chrono::milliseconds(250));
        }
    }

    JwksSettings s_;
    std::mutex m_;
    std::condition_variable cv_;
    std::map<std::string, Key> keys_;
    bool loaded_ = false, fetching_ = false, refresh_ = false, stop_ = false;
    std::int64_t lastFetch_ = 0;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<TokenVerifier> MakeJwksVerifier(JwksSettings settings) {
    return std::make_unique<JwksVerifier>(std::move(settings));
}

}  // namespace rooms
