#pragma once
// Where an IP address is, from a small built-in table of the documentation ranges; any other address gets a
// stable made-up location, so a lookup is always realistic and repeatable without an outside database.
#include <optional>
#include <string>

namespace cloud {

struct GeoRecord {
    std::string ip;       // the address in its canonical text form
    std::string version;  // "IPv4" or "IPv6"
    std::string city;
    std::string region;
    std::string regionCode;
    std::string countryCode;
    std::string countryName;
    std::string continentCode;
    std::string timezone;
    double latitude = 0;
    double longitude = 0;
    bool inEu = false;
};

class GeoDirectory {
public:
    // Canonical text of an IPv4 or IPv6 address (IPv4-mapped IPv6 as IPv4); nullopt when it is none.
    static std::optional<std::string> Canonical(const std::string& ip);
    static bool IsLoopback(const std::string& canonicalIp);
    // nullopt for text that is not an IP address.
    static std::optional<GeoRecord> Lookup(const std::string& ip);
};

}  // namespace cloud
