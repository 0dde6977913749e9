#include "game/player/NetworkUtils.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/net/WebRequest.h"
#include "game/GameSettings.h"
#include "packages/firebase/Url.h"

namespace game {

using namespace engine;

namespace {

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    size_t first = s.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : s.substr(first);
}

// The reply text of a finished GET, or none (logged) when it failed.
std::optional<std::string> Reply(const WebRequest& r, const char* what) {
    if (r.result == WebRequest::Result::Success) return r.downloadHandler.text;
    Debug::LogWarning(std::string(what) + " failed: " +
                      (r.responseCode ? "HTTP " + std::to_string(r.responseCode) : std::string("no answer")));
    return std::nullopt;
}

std::shared_ptr<WebRequest> Get(const std::string& url) {
    auto r = WebRequest::Get(url);
    r->timeout = NetworkUtils::kTimeout;
    r->maxResponseBytes = NetworkUtils::kMaxReplyBytes;
    return r;
}

// First request: the caller's public address, by `first` (a plain-text echo or the client-IP
// JSON). Second: `second(ip)` parsed into T.
template <class T>
Routine Lookup(std::string firstUrl, bool firstIsJson, std::function<std::string(const std::string&)> second,
               std::function<void(const T&)> done, NetworkUtils::Failed failed) {
    auto fail = [failed] {
        if (failed) failed();
    };
    auto first = Get(firstUrl);
    co_await first->SendWebRequest();
    auto text = Reply(*first, "IP lookup");
    if (!text) {
        fail();
        co_return;
    }
    std::string ip = Trim(*text);
    if (firstIsJson) {
        try {
            ip = JsonUtility::FromJson<Ip>(*text).ipString;
        } catch (const std::exception& e) {
            Debug::LogWarning(std::string("IP lookup sent no address: ") + e.what());
            fail();
            co_return;
        }
    }
    if (!NetworkUtils::IsIpAddress(ip)) {
        Debug::LogWarning("IP lookup sent something that is no IP address");
        fail();
        co_return;
    }
    auto request = Get(second(ip));
    co_await request->SendWebRequest();
    auto reply = Reply(*request, "lookup");
    if (!reply) {
        fail();
        co_return;
    }
    T record;
    try {
        record = JsonUtility::FromJson<T>(*reply);
    } catch (const std::exception& e) {
        Debug::LogError(std::string("lookup reply does not read: ") + e.what());
        fail();
        co_return;
    }
    if (done) done(record);
    Debug::Log(*reply);
}

}  // namespace

std::string NetworkUtils::ServiceUrl(const std::string& key) {
    std::string url = GameSettings::GetString(key, GameSettings::GetString("webLookupUrl", "http://127.0.0.1:9000"));
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

bool NetworkUtils::IsIpAddress(const std::string& text) {
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, text.c_str(), &v4) == 1 || inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

void NetworkUtils::GetGeoInfo(std::function<void(const IpData&)> ipData, Failed failed) {
    std::string geo = ServiceUrl("geoServiceUrl");
    RoutineRunner::Run(Lookup<IpData>(
        ServiceUrl("publicIpUrl") + "/", false,
        [geo](const std::string& ip) { return geo + "/" + firebase::Url::Encode(ip) + "/json/"; }, std::move(ipData),
        std::move(failed)));
}

void NetworkUtils::GetServerTime(std::function<void(const ServerTime&)> serverTime, Failed failed) {
    std::string time = ServiceUrl("timeServiceUrl");
    RoutineRunner::Run(Lookup<ServerTime>(
        ServiceUrl("clientIpUrl") + "/data/client-ip", true,
        [time](const std::string& ip) {
            return firebase::Url::WithQuery(time + "/api/Time/current/ip", {{"ipAddress", ip}});
        },
        std::move(serverTime), std::move(failed)));
}

void NetworkUtils::GetCountry(std::function<void(const Country&)> country, Failed failed) {
    std::string service = ServiceUrl("countryServiceUrl");
    RoutineRunner::Run(Lookup<Country>(
        ServiceUrl("clientIpUrl") + "/data/client-ip", true,
        [service](const std::string& ip) { return service + "/v2/free/" + firebase::Url::Encode(ip); },
        std::move(country), std::move(failed)));
}

std::string NetworkUtils::LocalGetIP(AddressFamily family) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string last;
    int want = family == AddressFamily::IPv4 ? AF_INET : AF_INET6;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != want) continue;
        char buf[INET6_ADDRSTRLEN] = {};
        const void* addr = want == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr)
                                           : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr);
        if (inet_ntop(want, addr, buf, sizeof buf)) last = buf;
    }
    freeifaddrs(list);
    return last;
}

}  // namespace game
