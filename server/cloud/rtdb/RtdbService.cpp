#include "server/cloud/rtdb/RtdbService.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/cloud/FailureThrottle.h"
#include "server/cloud/rtdb/DataView.h"
#include "server/cloud/rtdb/DbPath.h"
#include "server/cloud/rtdb/PushIdGenerator.h"
#include "server/cloud/rtdb/RtdbError.h"
#include "server/cloud/rtdb/RtdbStore.h"
#include "server/cloud/rtdb/SecurityRules.h"
#include "server/cloud/rtdb/TreeCodec.h"
#include "server/common/Log.h"
#include "server/common/Reply.h"

namespace cloud {
namespace {

using nlohmann::json;
using Writes = std::vector<std::pair<DbPath, json>>;

std::string Dump(const json& value, bool pretty) {
    return value.dump(pretty ? 2 : -1, ' ', false, json::error_handler_t::replace);
}

Response ErrorResponse(int status, const std::string& text) { return server::ErrorReply(status, text); }

bool IsNamespaceName(const std::string& name) {
    return !name.empty() && name.size() <= 64 &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; });
}

// The admin credential is compared without an early exit, so timing tells nothing about it.
bool SameSecret(const std::string& given, const std::string& secret) {
    if (given.size() != secret.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < given.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return diff == 0;
}

double NowMillis() {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

void CheckDepth(const DbPath& path, const json& value) {
    if (path.Depth() + TreeCodec::Depth(value) > DbPath::kMaxDepth) throw RtdbError(400, RtdbError::kTooDeep);
}

Response ErrorFor(std::exception_ptr error, const std::string& what) {
    try {
        std::rethrow_exception(error);
    } catch (const RtdbError& e) {
        return ErrorResponse(e.Status(), e.what());
    } catch (const std::exception& e) {
        server::Log::Line("citybus-cloud: internal error on " + server::Log::Escape(what) + ": " + e.what());
    } catch (...) {
        server::Log::Line("citybus-cloud: internal error on " + server::Log::Escape(what));
    }
    return ErrorResponse(500, "Internal server error");
}

struct Namespace {
    std::unique_ptr<RtdbStore> store;
    SecurityRules rules;
};

struct Caller {
    bool admin = false;
    std::shared_ptr<const AuthClaims> claims;  // null when signed out
    const json& Auth() const {
        static const json signedOut;
        return claims ? claims->rulesAuth : signedOut;
    }
};

}  // namespace

struct RtdbService::Impl {
    Settings settings;
    TokenVerifier verifier;
    std::map<std::string, Namespace> namespaces;
    PushIdGenerator pushIds;
    FailureThrottle guesses{100, 10};  // wrong ?auth= values per client address

    Namespace& Select(const Request& req) {
        auto it = namespaces.find(req.Param("ns", settings.gameNamespace));
        if (it == namespaces.end())
            throw RtdbError(404, "Firebase error. Please ensure that you spelled the name of your Firebase correctly");
        return it->second;
    }

    Caller Identify(const Request& req) {
        Caller caller;
        // The token is looked at where the query holds it: it is most of the request's bytes.
        auto found = req.query.find("auth");
        if (found == req.query.end()) found = req.query.find("access_token");
        if (found == req.query.end()) return caller;
        const std::string& token = found->second;
        if (!guesses.Allowed(req.remoteAddr))
            throw RtdbError(429, "Too many requests with a wrong credential; try again later.");
        if (!settings.adminCredential.empty() && SameSecret(token, settings.adminCredential)) {
            caller.admin = true;
            return caller;
        }
        std::shared_ptr<const AuthClaims> claims = verifier ? verifier(token) : nullptr;
        if (!claims || claims->uid.empty()) {
            guesses.Failed(req.remoteAddr);
            throw RtdbError(401, RtdbError::kPermissionDenied);
        }
        caller.claims = std::move(claims);
        return caller;
    }

    json Read(Namespace& ns, const DbPath& path, const Caller& caller, bool shallow) {
        json value;
        ns.store->Read([&](RtdbStore::Session& session) {
            if (!caller.admin) {
                CachedView data(session);
                if (!ns.rules.CanRead(path, caller.Auth(), data, NowMillis()))
                    throw RtdbError(401, RtdbError::kPermissionDenied);
            }
            value = shallow ? session.GetShallow(path) : session.Get(path);
        });
        return value;
    }

    // All writes of one request pass the rules together and land atomically, or none does; the
    // answer goes out once they are durable.
    void Commit(Namespace& ns, Writes writes, Caller caller, Response answer, Reply reply, std::string what) {
        const SecurityRules* rules = &ns.rules;
        ns.store->WriteAsync(
            [rules, writes = std::move(writes), caller = std::move(caller)](RtdbStore::Session& session) {
                if (!caller.admin) {
                    CachedView data(session);
                    PendingView newData(data, writes);
                    const double now = NowMillis();
                    for (const auto& [path, value] : writes) {
                        if (!rules->CanWrite(path, caller.Auth(), data, newData, now))
                            throw RtdbError(401, RtdbError::kPermissionDenied);
                    }
                }
                for (const auto& [path, value] : writes) session.Set(path, value);
            },
            [answer = std::move(answer), reply = std::move(reply), what = std::move(what)](std::exception_ptr error) mutable {
                if (!error) return reply(std::move(answer));
                try {
                    std::rethrow_exception(error);
                } catch (...) {
                    reply(ErrorFor(std::current_exception(), what));
                }
            });
    }

    Writes UpdateWrites(const DbPath& base, const json& body, const std::string& rawBody) {
        if (!body.is_object()) throw RtdbError(400, "Invalid data; an update must be a JSON object.");
        Writes writes;
        for (const auto& [key, value] : body.items()) {
            DbPath rel;
            if (!DbPath::TryRelative(key, rel)) throw RtdbError(400, TreeCodec::KeyErrorText(rawBody, key));
            DbPath target = base.Concat(rel);
            json canonical = TreeCodec::Canonical(value);
            CheckDepth(target, canonical);
            writes.emplace_back(std::move(target), std::move(canonical));
        }
        std::vector<const DbPath*> sorted;
        for (const auto& w : writes) sorted.push_back(&w.first);
        std::sort(sorted.begin(), sorted.end(), [](const DbPath* a, const DbPath* b) { return a->Keys() < b->Keys(); });
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            if (sorted[i - 1]->Contains(*sorted[i]))
                throw RtdbError(400, "Invalid data; path /" + sorted[i - 1]->ToString() + " overlaps /" +
                                         sorted[i]->ToString() + " in the same update.");
        }
        return writes;
    }

    void Handle(const Request& req, Reply reply) {
        std::string method = req.method == "HEAD" ? "GET" : req.method;
        if (method != "GET" && method != "PUT" && method != "POST" && method != "PATCH" && method != "DELETE")
            return reply(ErrorResponse(405, "Invalid method: " + method));

        Namespace& ns = Select(req);
        std::string pathText = req.matches.empty() ? req.path : req.matches[0];
        if (req.matches.empty() && pathText.size() >= 5 && pathText.compare(pathText.size() - 5, 5, ".json") == 0)
            pathText.resize(pathText.size() - 5);
        const DbPath path = DbPath::FromUrl(pathText);

        const std::string print = req.Param("print");
        if (!print.empty() && print != "pretty" && print != "silent")
            throw RtdbError(400, "print must be pretty or silent");
        const bool pretty = print == "pretty";
        const bool silent = print == "silent";
        const bool shallow = req.Param("shallow") == "true";
        if (shallow) {
            if (method != "GET") throw RtdbError(400, "shallow is only allowed on reads");
            for (const auto& [key, value] : req.query) {
                if (key != "shallow" && key != "auth" && key != "access_token" && key != "ns" && key != "print")
                    throw RtdbError(400, "Mixing 'shallow' and querying parameters is not supported");
            }
        }

        Caller caller = Identify(req);
        const auto answer = [&](const json& value) {
            Response res;
            if (silent) {
                res.status = 204;
                res.contentType.clear();
            } else {
                res.body = Dump(value, pretty);
            }
            return res;
        };
        const std::string what = req.method + " " + req.path;
        if (method == "GET") {
            const json stored = Read(ns, path, caller, shallow);
            reply(answer(shallow ? stored : TreeCodec::ToClient(stored)));
        } else if (method == "PUT") {
            json canonical = TreeCodec::Canonical(TreeCodec::ParseBody(req.body, false, settings.maxValuesPerWrite));
            CheckDepth(path, canonical);
            Response res = answer(TreeCodec::ToClient(canonical));
            Commit(ns, {{path, std::move(canonical)}}, std::move(caller), std::move(res), std::move(reply), what);
        } else if (method == "POST") {
            json canonical = TreeCodec::Canonical(TreeCodec::ParseBody(req.body, false, settings.maxValuesPerWrite));
            const std::string name = pushIds.Next();
            DbPath target = path.Child(name);
            CheckDepth(target, canonical);
            Commit(ns, {{std::move(target), std::move(canonical)}}, std::move(caller), answer(json{{"name", name}}),
                   std::move(reply), what);
        } else if (method == "PATCH") {
            const json body = TreeCodec::ParseBody(req.body, true, settings.maxValuesPerWrite);
            Writes writes = UpdateWrites(path, body, req.body);
            if (writes.empty()) return reply(answer(body));
            Commit(ns, std::move(writes), std::move(caller), answer(body), std::move(reply), what);
        } else {
            Commit(ns, {{path, json()}}, std::move(caller), answer(json()), std::move(reply), what);
        }
    }
};

RtdbService::RtdbService(const Settings& settings, TokenVerifier verifier) : impl_(std::make_unique<Impl>()) {
    impl_->settings = settings;
    impl_->verifier = std::move(verifier);
    for (const auto* name : {&settings.gameNamespace, &settings.accountNamespace}) {
        if (!IsNamespaceName(*name))
            throw std::invalid_argument("namespace name \"" + *name + "\" must be letters, digits, - or _");
    }
    if (settings.gameNamespace == settings.accountNamespace)
        throw std::invalid_argument("the game and account namespaces must differ");
    std::filesystem::create_directories(settings.dataDir);
    const std::filesystem::path sourceRules = std::filesystem::path(CITYBUS_CLOUD_SOURCE_DIR) / "rules";
    const std::pair<std::string, std::string> wanted[] = {
        {settings.gameNamespace,
         settings.gameRulesFile.empty() ? (sourceRules / "game.rules.json").string() : settings.gameRulesFile},
        {settings.accountNamespace,
         settings.accountRulesFile.empty() ? (sourceRules / "accounts.rules.json").string() : settings.accountRulesFile},
    };
    for (const auto& [name, rulesFile] : wanted) {
        Namespace ns{nullptr, SecurityRules::FromFile(rulesFile)};
        ns.store = std::make_unique<RtdbStore>(std::filesystem::path(settings.dataDir) / (name + ".sqlite"));
        impl_->namespaces.emplace(name, std::move(ns));
    }
}

RtdbService::~RtdbService() = default;

void RtdbService::Register(Router& router) {
    router.AddAsync("*", PathPattern::Suffix(".json"), [this](Request req, Reply reply) { Handle(req, std::move(reply)); });
}

void RtdbService::Handle(const Request& request, Reply reply) {
    // Refusals found before the write is queued; the write's own come through its callback.
    try {
        impl_->Handle(request, reply);
    } catch (...) {
        reply(ErrorFor(std::current_exception(), request.method + " " + request.path));
    }
}

}  // namespace cloud
