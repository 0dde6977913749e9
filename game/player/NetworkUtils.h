#pragma once
// Where the player is and what the date is, asked of outside web services (their addresses are
// settings). Each lookup is two GETs in a routine on the persistent runner, so it survives a
// scene load; the record reaches the callback on the main thread.
//
// Every request has a time-out; a lookup that cannot finish (no answer, an error status, an
// echoed address that is no IP address, a reply that is not the expected JSON) calls `failed`
// instead, so no caller waits for ever. The address is always sent encoded.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/core/Json.h"
#include "game/player/IpData.h"
#include "game/player/ServerTime.h"

namespace game {

struct Ip {
    std::string ipString;
};
CITYBUS_JSON_FIELDS(Ip, ipString)

struct Country {
    std::string countryCode;
    static Country CreateFromJSON(const std::string& text) { return engine::JsonUtility::FromJson<Country>(text); }
};
CITYBUS_JSON_FIELDS(Country, countryCode)

enum class AddressFamily { IPv4 = 0, IPv6 = 1 };

class NetworkUtils {
public:
    using Failed = std::function<void()>;
    static constexpr double kTimeout = 10;
    // An address, a place or a date: a few hundred bytes at most.
    static constexpr std::size_t kMaxReplyBytes = 64u << 10;

    static void GetGeoInfo(std::function<void(const IpData&)> ipData, Failed failed = {});
    static void GetServerTime(std::function<void(const ServerTime&)> serverTime, Failed failed = {});
    static void GetCountry(std::function<void(const Country&)> country, Failed failed = {});

    // The last local address of the family, empty when there is none.
    static std::string LocalGetIP(AddressFamily family);
    // An IPv4 or IPv6 address in text form, and nothing else.
    static bool IsIpAddress(const std::string& text);

    // Settings: publicIpUrl, geoServiceUrl, clientIpUrl, timeServiceUrl, countryServiceUrl;
    // each falls back to webLookupUrl (default the local citybus-cloud).
    static std::string ServiceUrl(const std::string& key);
};

}  // namespace game
