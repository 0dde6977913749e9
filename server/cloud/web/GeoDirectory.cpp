#include "server/cloud/web/GeoDirectory.h"

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace cloud {

namespace {

struct Place {
    const char* city;
    const char* region;
    const char* regionCode;
    const char* countryCode;
    const char* countryName;
    const char* continentCode;
    const char* timezone;
    double latitude;
    double longitude;
    bool inEu;
};

struct Range {
    int family;
    unsigned char prefix[16];
    int bits;
    Place place;
};

const std::array<Range, 4> kRanges = {{
    {AF_INET, {192, 0, 2}, 24, {"Berlin", "Land Berlin", "BE", "DE", "Germany", "EU", "Europe/Berlin", 52.5200, 13.4050, true}},
    {AF_INET, {198, 51, 100}, 24, {"Toronto", "Ontario", "ON", "CA", "Canada", "NA", "America/Toronto", 43.6532, -79.3832, false}},
    {AF_INET, {203, 0, 113}, 24, {"Karachi", "Sindh", "SD", "PK", "Pakistan", "AS", "Asia/Karachi", 24.8607, 67.0011, false}},
    {AF_INET6, {0x20, 0x01, 0x0d, 0xb8}, 32, {"Sydney", "New South Wales", "NSW", "AU", "Australia", "OC", "Australia/Sydney", -33.8688, 151.2093, false}},
}};

const std::array<Place, 6> kFallback = {{
    {"London", "England", "ENG", "GB", "United Kingdom", "EU", "Europe/London", 51.5072, -0.1276, false},
    {"Sao Paulo", "Sao Paulo", "SP", "BR", "Brazil", "SA", "America/Sao_Paulo", -23.5505, -46.6333, false},
    {"Nairobi", "Nairobi County", "30", "KE", "Kenya", "AF", "Africa/Nairobi", -1.2921, 36.8219, false},
    {"Chicago", "Illinois", "IL", "US", "United States", "NA", "America/Chicago", 41.8781, -87.6298, false},
    {"Tokyo", "Tokyo", "13", "JP", "Japan", "AS", "Asia/Tokyo", 35.6762, 139.6503, false},
    {"Jakarta", "Jakarta", "JK", "ID", "Indonesia", "AS", "Asia/Jakarta", -6.2088, 106.8456, false},
}};

struct Address {
    int family = 0;
    unsigned char bytes[16] = {};
    size_t size() const { return family == AF_INET ? 4 : 16; }
};

std::optional<Address> Parse(const std::string& text) {
    if (text.empty() || text.size() > 45 || text.find('\0') != std::string::npos) return std::nullopt;
    Address a;
    if (inet_pton(AF_INET, text.c_str(), a.bytes) == 1) {
        a.family = AF_INET;
        return a;
    }
    if (inet_pton(AF_INET6, text.c_str(), a.bytes) == 1) {
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::memcmp(a.bytes, mapped, sizeof mapped) == 0) {
            std::memmove(a.bytes, a.bytes + 12, 4);
            a.family = AF_INET;
        } else {
            a.family = AF_INET6;
        }
        return a;
    }
    return std::nullopt;
}

bool InRange(const Address& a, const Range& r) {
    if (a.family != r.family) return false;
    const int whole = r.bits / 8;
    if (std::memcmp(a.bytes, r.prefix, static_cast<size_t>(whole)) != 0) return false;
    const int rest = r.bits % 8;
    if (rest == 0) return true;
    const unsigned char mask = static_cast<unsigned char>(0xFF << (8 - rest));
    return (a.bytes[whole] & mask) == (r.prefix[whole] & mask);
}

std::string Text(const Address& a) {
    char buf[INET6_ADDRSTRLEN];
    inet_ntop(a.family, a.bytes, buf, sizeof buf);
    return buf;
}

}  // namespace

std::optional<std::string> GeoDirectory::Canonical(const std::string& ip) {
    auto a = Parse(ip);
    if (!a) return std::nullopt;
    return Text(*a);
}

bool GeoDirectory::IsLoopback(const std::string& canonicalIp) {
    auto a = Parse(canonicalIp);
    if (!a) return false;
    if (a->family == AF_INET) return a->bytes[0] == 127;
    static const unsigned char one[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return std::memcmp(a->bytes, one, 16) == 0;
}

std::optional<GeoRecord> GeoDirectory::Lookup(const std::string& ip) {
    auto a = Parse(ip);
    if (!a) return std::nullopt;
    const Place* place = nullptr;
    for (const auto& r : kRanges)
        if (InRange(*a, r)) place = &r.place;
    if (!place) {
        // FNV-1a over the address bytes: the same address always lands in the same city.
        std::uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < a->size(); ++i) h = (h ^ a->bytes[i]) * 1099511628211ull;
        place = &kFallback[h % kFallback.size()];
    }
    GeoRecord g;
    g.ip = Text(*a);
    g.version = a->family == AF_INET ? "IPv4" : "IPv6";
    g.city = place->city;
    g.region = place->region;
    g.regionCode = place->regionCode;
    g.countryCode = place->countryCode;
    g.countryName = place->countryName;
    g.continentCode = place->continentCode;
    g.timezone = place->timezone;
    g.latitude = place->latitude;
    g.longitude = place->longitude;
    g.inEu = place->inEu;
    return g;
}

}  // namespace cloud
