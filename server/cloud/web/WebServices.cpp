#include "server/cloud/web/WebServices.h"

#include <date/date.h>
#include <date/tz.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "server/cloud/auth/JsonLinesFile.h"
#include "server/cloud/auth/Secrets.h"
#include "server/cloud/web/GeoDirectory.h"
#include "server/cloud/web/MeasurementValidation.h"
#include "server/common/Log.h"
#include "server/common/Reply.h"

namespace cloud {

namespace {

using nlohmann::json;

using server::JsonReply;
using server::TextReply;

std::string ContentTypeFor(const std::string& name) {
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == "mp4") return "video/mp4";
    if (ext == "webm") return "video/webm";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "json") return "application/json";
    if (ext == "txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// A bare file name inside the folder: nothing that could climb out of it or name a hidden file.
bool SafeFileName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name.front() == '.') return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return name.find("..") == std::string::npos;
}

// Hits are a few levels deep; anything nested past this is kept as text, since writing it back
// out as JSON would recurse once per level.
constexpr int kMaxHitDepth = 64;

struct TooDeep {};

constexpr std::size_t kMaxHitBytes = 130 * 1024;
constexpr std::size_t kMaxHitEvents = 25;
constexpr std::size_t kMaxHitsPerPage = 1000;

json ParseHit(const std::string& body) {
    try {
        return json::parse(
            body,
            [](int depth, json::parse_event_t, json&) {
                if (depth > kMaxHitDepth) throw TooDeep{};
                return true;
            },
            false);
    } catch (const TooDeep&) {
        return json::value_t::discarded;
    }
}

std::string IsoTime(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

struct WebServices::Impl {
    Impl(const Settings& s, const server::Clock& c)
        : settings(s),
          clock(c),
          filesDir(s.filesDir.empty() ? s.dataDir + "/files" : s.filesDir),
          mpLog(PrepareFolders(s, filesDir) + "/mp.jsonl", s.collectorMaxFileBytes) {}

    // The data folder, and the default file-host folder beside it, made when missing.
    static std::string PrepareFolders(const Settings& s, const std::string& filesDir) {
        if (std::filesystem::create_directories(s.dataDir)) ::chmod(s.dataDir.c_str(), 0700);
        if (s.filesDir.empty()) std::filesystem::create_directories(filesDir);
        return s.dataDir;
    }

    Settings settings;
    const server::Clock& clock;
    std::string filesDir;
    JsonLinesFile mpLog;

    // The caller's address; on loopback the configured public address, so lookups have a real-looking one.
    std::string PeerIp(const Request& req) const {
        auto ip = GeoDirectory::Canonical(req.remoteAddr);
        if (!ip || GeoDirectory::IsLoopback(*ip)) return settings.publicIp;
        return *ip;
    }

    static json GeoJson(const GeoRecord& g) {
        return {{"ip", g.ip},
                {"version", g.version},
                {"city", g.city},
                {"region", g.region},
                {"region_code", g.regionCode},
                {"country", g.countryCode},
                {"country_name", g.countryName},
                {"country_code", g.countryCode},
                {"continent_code", g.continentCode},
                {"in_eu", g.inEu},
                {"latitude", g.latitude},
                {"longitude", g.longitude},
                {"timezone", g.timezone}};
    }

    Response Geolocation(const Request& req) const {
        const std::string ip = req.matches.at(0);
        auto geo = GeoDirectory::Lookup(ip);
        if (!geo) return JsonReply(400, {{"ip", ip}, {"error", true}, {"reason", "Invalid IP Address"}});
        return JsonReply(200, GeoJson(*geo));
    }

    Response ClientIp(const Request& req) const {
        const std::string ip = PeerIp(req);
        return JsonReply(200, {{"ipString", ip}, {"ipType", ip.find(':') == std::string::npos ? "IPv4" : "IPv6"}});
    }

    // Always UTC; the date is day first, the first form the game's date reader tries, so it reads unambiguously.
    // The time at the address's place, as the time-by-IP service answers it.
    Response TimeByIp(const Request& req) const {
        const std::string ip = req.Param("ipAddress");
        if (!GeoDirectory::Canonical(ip)) return JsonReply(400, {{"error", "Invalid IP Address"}, {"ipAddress", ip}});
        auto geo = GeoDirectory::Lookup(ip);
        std::string zoneName = geo && !geo->timezone.empty() ? geo->timezone : "UTC";
        const date::time_zone* zone = nullptr;
        try {
            zone = date::locate_zone(zoneName);
        } catch (const std::exception&) {
            zoneName = "UTC";
            zone = date::locate_zone(zoneName);
        }
        const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(clock.Now());
        const date::zoned_time<std::chrono::milliseconds> here{zone, now};
        const auto local = here.get_local_time();
        const auto day = date::floor<date::days>(local);
        const date::year_month_day ymd{day};
        const date::hh_mm_ss<std::chrono::milliseconds> tod{local - day};
        const auto info = here.get_info();
        return JsonReply(200, {{"year", static_cast<int>(ymd.year())},
                               {"month", static_cast<unsigned>(ymd.month())},
                               {"day", static_cast<unsigned>(ymd.day())},
                               {"hour", tod.hours().count()},
                               {"minute", tod.minutes().count()},
                               {"seconds", tod.seconds().count()},
                               {"milliSeconds", tod.subseconds().count()},
                               {"dateTime", date::format("%Y-%m-%dT%H:%M:%S", local)},
                               {"date", date::format("%d/%m/%Y", day)},
                               {"time", date::format("%H:%M", local)},
                               {"timeZone", zoneName},
                               {"dayOfWeek", date::format("%A", day)},
                               {"dstActive", info.save != std::chrono::minutes{0}}});
    }

    static Response Country(const Request& req) {
        auto geo = GeoDirectory::Lookup(req.matches.at(0));
        if (!geo) return JsonReply(400, {{"error", "Invalid IP Address"}});
        return JsonReply(200, {{"ipAddress", geo->ip}, {"countryCode", geo->countryCode}, {"countryName", geo->countryName}});
    }

    Response Collect(const Request& req, bool debug) {
        json query = json::object();
        for (const auto& [k, v] : req.query)
            if (k != "api_secret") query[k] = v;
        json entry = {{"time", IsoTime(std::time(nullptr))}, {"path", req.path}, {"query", query}};
        json messages = json::array();
        if (req.body.size() > kMaxHitBytes) {
            // Dropped, as the real collector drops it: only that it came is kept.
            messages.push_back({{"fieldPath", ""},
                                {"description", "The total size of the post body must be at most 130 kB."},
                                {"validationCode", "VALUE_INVALID"}});
            entry["valid"] = false;
            entry["droppedBytes"] = req.body.size();
        } else {
            const json payload = ParseHit(req.body);
            messages = ValidateMeasurement(req.Has("measurement_id"), req.Has("api_secret"), payload);
            entry["valid"] = messages.empty();
            const auto events = payload.is_object() ? payload.find("events") : payload.end();
            if (payload.is_discarded()) {
                entry["bodyText"] = req.body;
            } else if (events != payload.end() && events->is_array() && events->size() > kMaxHitEvents) {
                entry["droppedEvents"] = events->size();  // more than a hit may carry: dropped whole
            } else {
                entry["body"] = payload;
            }
        }
        try {
            mpLog.Append(entry);
        } catch (const std::exception& e) {
            // The collector never fails a hit, as the real one; the operator sees why it is missing.
            server::Log::Line(std::string("citybus-cloud: analytics hit not stored: ") + e.what());
        }
        if (debug) return JsonReply(200, {{"validationMessages", messages}});
        return TextReply(204, "");
    }

    // A page of the kept hits, oldest first: ?offset= (default 0) and ?limit= (default and most 1000).
    Response CollectedHits(const Request& req) const {
        if (!SecretEquals(req.Param("auth"), settings.adminCredential))
            return JsonReply(401, {{"error", "Permission denied"}});
        const auto number = [&](const char* key, std::size_t fallback) -> std::optional<std::size_t> {
            const std::string text = req.Param(key);
            if (text.empty()) return fallback;
            if (text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
            return static_cast<std::size_t>(std::stoull(text));
        };
        const auto offset = number("offset", 0);
        const auto limit = number("limit", kMaxHitsPerPage);
        if (!offset || !limit || *limit == 0 || *limit > kMaxHitsPerPage)
            return JsonReply(400, {{"error", "offset must be a whole number and limit 1 to 1000"}});
        return JsonReply(200, mpLog.ReadPage(*offset, *limit));
    }

    Response File(const Request& req) const {
        const std::string name = req.matches.at(0);
        if (!SafeFileName(name)) return TextReply(400, "Invalid file name\n");
        const std::string path = filesDir + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return TextReply(404, "Not found\n");
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return TextReply(404, "Not found\n");
        }
        Response res;
        res.contentType = ContentTypeFor(name);
        res.body.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < res.body.size()) {
            const ssize_t n = ::read(fd, res.body.data() + done, res.body.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        res.body.resize(done);  // a file that shrank while read is served as far as it went
        return res;  // the HTTP front sends Content-Length from the body
    }
};

WebServices::WebServices(const Settings& settings, const server::Clock& clock)
    : impl_(std::make_unique<Impl>(settings, clock)) {}

WebServices::~WebServices() = default;

void WebServices::Register(Router& router) {
    Impl* impl = impl_.get();
    router.Add("GET", "/", [impl](const Request& req) { return TextReply(200, impl->PeerIp(req)); });
    const auto geolocation = [impl](const Request& req) { return impl->Geolocation(req); };
    router.Add("GET", PathPattern::Segment("/", "/json"), geolocation);
    router.Add("GET", PathPattern::Segment("/", "/json/"), geolocation);
    router.Add("GET", "/data/client-ip", [impl](const Request& req) { return impl->ClientIp(req); });
    router.Add("GET", "/api/Time/current/ip", [impl](const Request& req) { return impl->TimeByIp(req); });
    router.Add("GET", PathPattern::Segment("/v2/free/"), [](const Request& req) { return Impl::Country(req); });
    router.Add("POST", "/mp/collect", [impl](const Request& req) { return impl->Collect(req, false); });
    router.Add("POST", "/debug/mp/collect", [impl](const Request& req) { return impl->Collect(req, true); });
    router.Add("GET", "/admin/mp", [impl](const Request& req) { return impl->CollectedHits(req); });
    router.Add("GET", PathPattern::Prefix("/files/"), [impl](const Request& req) { return impl->File(req); });
}

}  // namespace cloud
