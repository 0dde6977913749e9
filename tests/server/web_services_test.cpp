// The outside web lookups, the analytics collector and the house-ad file host, driven through the router.
#include <gtest/gtest.h>

#include <date/date.h>
#include <date/tz.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "server/cloud/Http.h"
#include "server/cloud/Settings.h"
#include "server/cloud/web/WebServices.h"
#include "tests/server/ServiceFixture.h"

namespace citybus::test {
namespace {

using nlohmann::json;

using Reply = test::ServiceReply;

// Tests reach the service through Send and Get, which fill a cloud::Request and pass it to
// Dispatch. MakeService builds the service from the fixture's settings, so a test that changes
// settings calls Open() before it expects the new values to count. The data folder outlives
// Open(), which lets tests check what was stored as well as what is held in memory.
class WebServicesTest : public test::ServiceFixture<cloud::WebServices> {
protected:
    // Configure stores this as the admin credential, and the log tests send it back as the "auth"
    // query value.
    static constexpr const char* kAdmin = "web-admin-credential";

    void Configure(cloud::Settings& s) override { s.adminCredential = kAdmin; }
    std::unique_ptr<cloud::WebServices> MakeService() override { return std::make_unique<cloud::WebServices>(settings); }

    // The path goes in exactly as written and the query travels in its own map, so a "%20" in a
    // path is still three characters when it reaches Dispatch. The default peer is loopback, which
    // is why a plain Get("/") expects the public address.
    Reply Send(const std::string& method, const std::string& path, std::multimap<std::string, std::string> query = {},
               const std::string& body = "", const std::string& peer = "127.0.0.1") {
        cloud::Request req;
        req.method = method;
        req.path = path;
        req.query = std::move(query);
        req.body = body;
        req.remoteAddr = peer;
        return Dispatch(req);
    }
    Reply Get(const std::string& path, std::multimap<std::string, std::string> query = {},
              const std::string& peer = "127.0.0.1") {
        return Send("GET", path, std::move(query), "", peer);
    }

};

TEST_F(WebServicesTest, IpEchoAnswersThePeerOrThePublicAddressOnLoopback) {
    struct Case {
        const char* peer;
        const char* expected;
    };
    const Case cases[] = {
        {"127.0.0.1", "203.0.113.7"},    {"127.5.5.5", "203.0.113.7"},         {"::1", "203.0.113.7"},
        {"::ffff:127.0.0.1", "203.0.113.7"}, {"198.51.100.20", "198.51.100.20"}, {"::ffff:198.51.100.20", "198.51.100.20"},
        {"2001:db8::7", "2001:db8::7"},  {"", "203.0.113.7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        auto echo = Get("/", {}, c.peer);
        EXPECT_EQ(echo.status, 200);
        EXPECT_EQ(echo.body, c.expected);  // no newline: the game puts it straight into the next address
        EXPECT_NE(echo.contentType.find("text/plain"), std::string::npos);
        auto client = Get("/data/client-ip", {}, c.peer);
        EXPECT_EQ(client.Json()["ipString"], c.expected);
    }
    // Replaces the public address for a loopback peer; the service has to be reopened to take it.
    settings.publicIp = "192.0.2.44";
    Open();
    EXPECT_EQ(Get("/").body, "192.0.2.44");
}

TEST_F(WebServicesTest, GeolocationOfTheDocumentationRanges) {
    struct Case {
        const char* ip;
        const char* countryCode;
        const char* countryName;
        const char* city;
        const char* continent;
    };
    // Each documentation block has one fixed place, whatever the host part. The last two rows
    // spell the same IPv6 address in different ways, so a lookup that compared text instead of the
    // parsed address would fail on the capitals and the extra zeros.
    const Case cases[] = {
        {"192.0.2.1", "DE", "Germany", "Berlin", "EU"},
        {"198.51.100.200", "CA", "Canada", "Toronto", "NA"},
        {"203.0.113.7", "PK", "Pakistan", "Karachi", "AS"},
        {"2001:db8::1", "AU", "Australia", "Sydney", "OC"},
        {"2001:0DB8:0000::0001", "AU", "Australia", "Sydney", "OC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        auto r = Get(std::string("/") + c.ip + "/json/");
        ASSERT_EQ(r.status, 200);
        const json j = r.Json();
        EXPECT_EQ(j["country_code"], c.countryCode);
        EXPECT_EQ(j["country_name"], c.countryName);
        EXPECT_EQ(j["city"], c.city);
        EXPECT_EQ(j["continent_code"], c.continent);
        EXPECT_FALSE(j["region"].get<std::string>().empty());
        // The second lookup names its field countryCode rather than country_code, but must agree
        // with the first on the country.
        auto country = Get(std::string("/v2/free/") + c.ip);
        EXPECT_EQ(country.Json()["countryCode"], c.countryCode);
    }
}

TEST_F(WebServicesTest, TheEchoThenTheGeolocationGiveARealisticPlace) {
    const std::string ip = Get("/").body;
    const json geo = Get("/" + ip + "/json/").Json();
    EXPECT_EQ(geo["country_code"], "PK");
    EXPECT_EQ(geo["ip"], ip);
}

TEST_F(WebServicesTest, UnknownAddressesGetAStablePlaceWithEveryField) {
    std::set<std::string> countries;
    for (const std::string ip : {"8.8.8.8", "1.1.1.1", "10.0.0.1", "100.64.1.2", "2606:4700::1111", "93.184.216.34"}) {
        SCOPED_TRACE(ip);
        const json a = Get("/" + ip + "/json/").Json();
        const json b = Get("/" + ip + "/json/").Json();
        EXPECT_EQ(a, b);
        for (const char* field : {"country_name", "country_code", "city", "region", "continent_code"})
            EXPECT_FALSE(a[field].get<std::string>().empty()) << field;
        countries.insert(a["country_code"]);
        // A new service instance must give the same answer, which rules out a place chosen at
        // random when the service starts.
        Open();
        EXPECT_EQ(Get("/" + ip + "/json/").Json(), a);  // not just per run
    }
    // Stability alone would also hold if every address got the same place, so the six addresses
    // must spread over at least two countries.
    EXPECT_GT(countries.size(), 1u);
}

TEST_F(WebServicesTest, MalformedAddressesAreErrors) {
    // The empty entry turns the paths into "//json/" and "/v2/free/", which must also give 400 and
    // not fall through to another route. The last entry is a good address with an undecoded "%20"
    // behind it, so trailing characters have to be refused too.
    for (const std::string ip : {"", "999.1.1.1", "1.2.3", "abc", "1.2.3.4.5", "::g", "1.2.3.4%20"}) {
        SCOPED_TRACE(ip);
        auto geo = Get("/" + ip + "/json/");
        EXPECT_EQ(geo.status, 400);
        EXPECT_EQ(geo.Json()["error"], true);
        EXPECT_EQ(Get("/v2/free/" + ip).status, 400);
        EXPECT_EQ(Get("/api/Time/current/ip", {{"ipAddress", ip}}).status, 400);
    }
    // Leaving the parameter out must fail just like sending it empty.
    EXPECT_EQ(Get("/api/Time/current/ip").status, 400);
}

TEST_F(WebServicesTest, TimeByIpGivesTheDateDayFirstAtTheAddresssPlace) {
    struct Case {
        const char* ip;
        const char* zone;
    };
    for (const Case& c : {Case{"203.0.113.7", "Asia/Karachi"}, Case{"192.0.2.10", "Europe/Berlin"},
                          Case{"198.51.100.4", "America/Toronto"}}) {
        // Works out the expected date independently: the current moment in the case's zone, cut
        // down to whole days and printed day first.
        const auto today = [&] {
            return date::format("%d/%m/%Y", date::floor<date::days>(
                                                 date::make_zoned(c.zone, std::chrono::system_clock::now()).get_local_time()));
        };
        // The date is taken on both sides of the request because midnight in that zone may pass in
        // between. If the first reading is at 23:59:59, the reply may rightly carry either day, so
        // matching one of the two is enough.
        const std::string before = today();
        auto r = Get("/api/Time/current/ip", {{"ipAddress", c.ip}});
        const std::string after = today();
        ASSERT_EQ(r.status, 200) << c.ip;
        const json j = r.Json();
        const std::string date = j["date"];
        EXPECT_TRUE(date == before || date == after) << c.ip << " " << date;
        EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d{2}/\d{2}/\d{4})")));
        // The numeric fields must match the text, cut at fixed offsets: day at 0, month at 3, year
        // at 6. stoi drops the leading zero, so "07" is compared as the number 7.
        EXPECT_EQ(j["day"], std::stoi(date.substr(0, 2)));
        EXPECT_EQ(j["month"], std::stoi(date.substr(3, 2)));
        EXPECT_EQ(j["year"], std::stoi(date.substr(6, 4)));
        // regex_match has to cover the whole string, so exactly three fraction digits are required
        // and a trailing zone or "Z" would fail.
        EXPECT_TRUE(std::regex_match(j["dateTime"].get<std::string>(),
                                     std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})")));
        EXPECT_TRUE(std::regex_match(j["time"].get<std::string>(), std::regex(R"(\d{2}:\d{2})")));
        EXPECT_EQ(j["timeZone"], c.zone);
    }
}

TEST_F(WebServicesTest, CollectorAcceptsEveryHitAndKeepsItWithoutTheSecret) {
    // Exactly as the game lays it out.
    const std::string hit = R"({"client_id": "device-1","events": [{"name": "login","params": {"value": "email_pass"}}]})";
    const std::multimap<std::string, std::string> query = {{"measurement_id", "G-TEST"}, {"api_secret", "s3cr3tS3cr3tS3cr3tS3c"}};
    auto r = Send("POST", "/mp/collect", query, hit);
    EXPECT_GE(r.status, 200);
    EXPECT_LT(r.status, 300);
    // Only the class of the status is checked: 204 / 100 is 2, as is 200 / 100. A sender is not
    // told that its hit was bad; that shows up in the log's "valid" field instead.
    EXPECT_EQ(Send("POST", "/mp/collect", query, "this is not json").status / 100, 2);
    EXPECT_EQ(Send("POST", "/mp/collect", {}, hit).status / 100, 2);

    // The log is closed both without a credential and with a wrong one.
    EXPECT_EQ(Get("/admin/mp").status, 401);
    EXPECT_EQ(Get("/admin/mp", {{"auth", "guess"}}).status, 401);
    auto logged = Get("/admin/mp", {{"auth", kAdmin}});
    ASSERT_EQ(logged.status, 200);
    const json hits = logged.Json();
    ASSERT_EQ(hits.size(), 3u);
    // A body that parses is stored as JSON under "body", and one that doesn't is kept word for
    // word under "bodyText". Hits are listed in the order they arrived.
    EXPECT_EQ(hits[0]["body"], json::parse(hit));
    EXPECT_EQ(hits[0]["query"]["measurement_id"], "G-TEST");
    EXPECT_EQ(hits[0]["valid"], true);
    EXPECT_EQ(hits[1]["bodyText"], "this is not json");
    EXPECT_EQ(hits[1]["valid"], false);
    // This hit has the same good body as the first; it is invalid because it came without a
    // measurement id and secret.
    EXPECT_EQ(hits[2]["valid"], false);
    // Searching the whole reply for the start of the secret finds it under any key. The stored
    // file is searched as well, since a view that merely hid the secret would still leave it on
    // disk.
    EXPECT_EQ(logged.body.find("s3cr3t"), std::string::npos);
    std::ifstream raw(settings.dataDir + "/mp.jsonl");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(raw), {}).find("s3cr3t"), std::string::npos);

    // The reopened service must find the three hits again in the data folder.
    Open();
    EXPECT_EQ(Get("/admin/mp", {{"auth", kAdmin}}).Json().size(), 3u);
}

TEST_F(WebServicesTest, ADeeplyNestedHitIsKeptAsText) {
    // Writing it back out as JSON would recurse once per level and take the server down.
    const std::string deep = std::string(60000, '[') + std::string(60000, ']');
    const std::multimap<std::string, std::string> query = {{"measurement_id", "G-TEST"}, {"api_secret", "secret"}};
    EXPECT_EQ(Send("POST", "/mp/collect", query, deep).status, 204);
    auto debug = Send("POST", "/debug/mp/collect", query, deep);
    ASSERT_EQ(debug.status, 200);
    EXPECT_EQ(debug.Json()["validationMessages"][0]["validationCode"], "VALUE_INVALID");
    // Hits sent to the debug address are logged too, hence two entries from one call to each.
    const json hits = Get("/admin/mp", {{"auth", kAdmin}}).Json();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]["bodyText"], deep);
    EXPECT_EQ(hits[0]["valid"], false);
}

TEST_F(WebServicesTest, CollectorKeepsToTheProtocolLimitsAndAStoredSizeAndPagesItsView) {
    // A cap of 1 MiB lets a few dozen large hits reach it, and Open() makes the service take it
    // up.
    settings.collectorMaxFileBytes = 1024 * 1024;
    Open();
    const std::multimap<std::string, std::string> query = {{"measurement_id", "G-TEST"}, {"api_secret", "secret"}};
    // Builds a hit with the given number of events, each with one parameter "v" of the given size.
    // This sets the event count and the body size independently, so each limit can be crossed on
    // its own.
    const auto hitOf = [](std::size_t events, std::size_t valueBytes) {
        json list = json::array();
        for (std::size_t i = 0; i < events; ++i)
            list.push_back({{"name", "e" + std::to_string(i)}, {"params", {{"v", std::string(valueBytes, 'v')}}}});
        return json{{"client_id", "c"}, {"events", list}}.dump();
    };
    EXPECT_EQ(Send("POST", "/mp/collect", query, hitOf(1, 200 * 1024)).status, 204) << "never failed, only dropped";
    EXPECT_EQ(Send("POST", "/debug/mp/collect", query, hitOf(1, 200 * 1024)).Json()["validationMessages"].size(), 1u);
    // Thirty events are over the limit of 25, though the body itself is small.
    EXPECT_EQ(Send("POST", "/mp/collect", query, hitOf(30, 10)).status, 204);
    json kept = Get("/admin/mp", {{"auth", kAdmin}}).Json();
    ASSERT_EQ(kept.size(), 3u);
    // Two collected hits and one debug hit went over a limit. Each still leaves an entry, but
    // without its content, so oversized senders can be noticed without filling the disk.
    for (const auto& hit : kept) {
        EXPECT_FALSE(hit.contains("body")) << hit.dump().substr(0, 200);
        EXPECT_FALSE(hit.contains("bodyText"));
    }

    // Thirty values of 100 KiB come to almost 3 MiB, about three times the cap, so the log has to
    // roll over and drop old hits. file_size throws if the file is missing, so the checks below
    // also prove that "mp.jsonl.1" was made.
    for (int i = 0; i < 30; ++i) ASSERT_EQ(Send("POST", "/mp/collect", query, hitOf(1, 100 * 1024)).status, 204);
    const auto sizeOf = [&](const char* name) { return std::filesystem::file_size(std::filesystem::path(settings.dataDir) / name); };
    EXPECT_LE(sizeOf("mp.jsonl"), 1024u * 1024u);
    EXPECT_LE(sizeOf("mp.jsonl.1"), 1024u * 1024u);

    for (int i = 0; i < 5; ++i) Send("POST", "/mp/collect", {{"measurement_id", "page" + std::to_string(i)}}, hitOf(1, 1));
    const json all = Get("/admin/mp", {{"auth", kAdmin}}).Json();
    // The offset is counted back from the end because rolling over leaves an unknown number of
    // older hits. The last five entries are page0 to page4, so size - 4 skips page0 and a limit of
    // 2 returns page1 and page2.
    const json page = Get("/admin/mp", {{"auth", kAdmin}, {"offset", std::to_string(all.size() - 4)}, {"limit", "2"}}).Json();
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0]["query"]["measurement_id"], "page1");
    EXPECT_EQ(page[1]["query"]["measurement_id"], "page2");
    // Zero, one above the largest page and a non-number are refused with 400 rather than clamped
    // or replaced by a default.
    for (const char* bad : {"0", "1001", "x"})
        EXPECT_EQ(Get("/admin/mp", {{"auth", kAdmin}, {"limit", bad}}).status, 400) << bad;
}

TEST_F(WebServicesTest, DebugCollectorReportsWhatTheRealOneWouldDrop) {
    const std::multimap<std::string, std::string> query = {{"measurement_id", "G-TEST"}, {"api_secret", "secret"}};
    const auto event = [](const std::string& name, json params = json::object()) {
        return json{{"name", name}, {"params", std::move(params)}};
    };
    const auto hit = [](json events) { return json{{"client_id", "c"}, {"events", std::move(events)}}; };
    json manyParams = json::object();
    // Makes p0 to p25, which is 26 parameters and one over the limit.
    for (int i = 0; i < 26; ++i) manyParams["p" + std::to_string(i)] = i;

    struct Case {
        const char* what;
        std::string body;
        const char* fieldPath;  // nullptr: valid
        const char* code;
    };
    // Limits are tested from both sides where it matters: 25 events pass and 26 fail, a
    // 40-character name passes and 41 fails. A field path names the exact place, with an index for
    // events and the parameter name after a dot, and is empty when the body can't be parsed at
    // all.
    const Case cases[] = {
        {"game event with a value", hit({event("road_expense", {{"value", "toll_coin"}})}).dump(), nullptr, nullptr},
        {"game event without a value", hit({event("Game_Mode")}).dump(), nullptr, nullptr},
        {"numeric value", hit({event("VirtualCurrencySpend", {{"value", 2.5}})}).dump(), nullptr, nullptr},
        {"25 events", hit(json(std::vector<json>(25, event("e")))).dump(), nullptr, nullptr},
        {"26 events", hit(json(std::vector<json>(26, event("e")))).dump(), "events", "EXCEEDED_MAX_ENTITIES"},
        {"41-character name", hit({event(std::string(41, 'a'))}).dump(), "events[0].name", "VALUE_OUT_OF_BOUNDS"},
        {"40-character name", hit({event(std::string(40, 'a'))}).dump(), nullptr, nullptr},
        {"name starting with a digit", hit({event("1st")}).dump(), "events[0].name", "NAME_INVALID"},
        {"name with a dash", hit({event("ad-failed")}).dump(), "events[0].name", "NAME_INVALID"},
        {"26 parameters", hit({event("e", manyParams)}).dump(), "events[0].params", "EXCEEDED_MAX_ENTITIES"},
        {"101-character value", hit({event("e", {{"value", std::string(101, 'v')}})}).dump(), "events[0].params.value",
         "VALUE_OUT_OF_BOUNDS"},
        {"bad parameter name", hit({event("e", {{"bad name", 1}})}).dump(), "events[0].params.bad name", "NAME_INVALID"},
        {"no client id", json{{"events", {event("e")}}}.dump(), "client_id", "VALUE_REQUIRED"},
        {"no events", json{{"client_id", "c"}}.dump(), "events", "VALUE_REQUIRED"},
        {"not json", "{oops", "", "VALUE_INVALID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = Send("POST", "/debug/mp/collect", query, c.body);
        // Even a broken hit is answered with 200, because the verdict is in the messages.
        ASSERT_EQ(r.status, 200);
        const json messages = r.Json()["validationMessages"];
        if (!c.fieldPath) {
            EXPECT_TRUE(messages.empty()) << messages.dump();
            continue;
        }
        ASSERT_FALSE(messages.empty());
        // Only the first message is compared, so the order in which problems are reported matters
        // here.
        EXPECT_EQ(messages[0]["fieldPath"], c.fieldPath);
        EXPECT_EQ(messages[0]["validationCode"], c.code);
        EXPECT_FALSE(messages[0]["description"].get<std::string>().empty());
    }
    // The body is valid, so the missing secret must be the one and only complaint.
    const json noSecret = Send("POST", "/debug/mp/collect", {{"measurement_id", "G"}}, hit({event("e")}).dump()).Json();
    ASSERT_EQ(noSecret["validationMessages"].size(), 1u);
    EXPECT_EQ(noSecret["validationMessages"][0]["fieldPath"], "api_secret");
}

// Adds a set of files to the service's default folder: two to serve, plus a hidden file, a
// subfolder and a file one level up that must stay out of reach.
class WebFilesTest : public WebServicesTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first: it supplies the data folder, and the "files" folder
        // inside it must already exist because nothing here creates it.
        WebServicesTest::SetUp();
        files = std::filesystem::path(settings.dataDir) / "files";
        // The length is given because the text starts with zero bytes, where a plain C string
        // would end: 4 bytes plus 20 characters make 24. The literal is split after \x18 because
        // the next letter, "f", is a hex digit and would be read as part of the escape.
        video = std::string("\0\0\0\x18" "ftypmp42 video bytes", 24);
        std::ofstream(files / "house.mp4", std::ios::binary) << video;
        std::ofstream(files / "banner.PNG", std::ios::binary) << "png";
        std::ofstream(files / ".hidden", std::ios::binary) << "hidden";
        std::filesystem::create_directory(files / "sub");
        std::ofstream(files / "sub" / "inner.mp4", std::ios::binary) << "inner";
        std::ofstream(std::filesystem::path(settings.dataDir) / "secret.txt") << "not for download";
    }
    std::filesystem::path files;
    std::string video;
};

TEST_F(WebFilesTest, ServesFilesWithTypeAndLength) {
    auto r = Get("/files/house.mp4");
    ASSERT_EQ(r.status, 200);
    // Comparing all 24 bytes shows that zero bytes don't cut the download short.
    EXPECT_EQ(r.body, video);
    EXPECT_EQ(r.contentType, "video/mp4");
    // The extension is matched without regard to case.
    EXPECT_EQ(Get("/files/banner.PNG").contentType, "image/png");
}

TEST_F(WebFilesTest, RefusesAnythingButAPlainNameInTheFolder) {
    struct Case {
        // A std::string rather than a char pointer, because one name holds a zero byte:
        // "house.mp4", the zero and "x" make 11 characters.
        std::string name;
        int status;
    };
    // A plain name with no regular file behind it gives 404, and that includes the folder "sub".
    // Names with a separator, a leading dot, a percent sign or a zero byte give 400.
    // "sub/../house.mp4" would lead to a real file in the folder and is still refused, so the name
    // itself is judged, not where it ends up.
    const Case cases[] = {
        {"missing.mp4", 404},     {"sub", 404},           {"..", 400},
        {"../secret.txt", 400},   {"sub/inner.mp4", 400}, {"sub/../house.mp4", 400},
        {"/etc/passwd", 400},     {"..%2Fsecret.txt", 400}, {"..\\secret.txt", 400},
        {".hidden", 400},         {"", 400},              {std::string("house.mp4\0x", 11), 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Get("/files/" + c.name);
        EXPECT_EQ(r.status, c.status);
        // The text of secret.txt must not appear in the body, whatever the status says.
        EXPECT_EQ(r.body.find("not for download"), std::string::npos);
    }
}

TEST_F(WebFilesTest, AConfiguredFolderIsServedInstead) {
    const auto other = dir / "ads";
    std::filesystem::create_directory(other);
    std::ofstream(other / "promo.mp4", std::ios::binary) << "promo";
    // The configured folder replaces the default one and is not searched in addition: house.mp4 is
    // still in the old folder but now gives 404.
    settings.filesDir = other.string();
    Open();
    EXPECT_EQ(Get("/files/promo.mp4").body, "promo");
    EXPECT_EQ(Get("/files/house.mp4").status, 404);
}

}  // namespace
}  // namespace citybus::test
