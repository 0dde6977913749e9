#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "packages/firebase/BodyFormatter.h"

namespace fbtest {

struct Trip {
    std::string busId;
    int stops = 0;
    float fare = 0;
    bool premium = false;
};
CITYBUS_JSON_FIELDS(Trip, busId, stops, fare, premium)

}  // namespace fbtest

namespace {

using firebase::BodyFormatter;

struct TextCase {
    std::string value;
    std::string body;
};

TEST(FirebaseBodyFormatter, TextIsSentAsJsonUnlessItLooksLikeAnObject) {
    const TextCase cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"12/05/2024", "\"12/05/2024\""},
        {"say \"hi\"\\ now\n\ttab", "\"say \\\"hi\\\"\\\\ now\\n\\ttab\""},
        {"\x01", "\"\\u0001\""},
        {"Zürich", "\"Zürich\""},
        {"{\"a\":1}", "{\"a\":1}"},
        {"{broken", "{broken"},      // begins with "{": the caller's JSON, unchanged
        {"broken}", "broken}"},      // ends with "}": likewise
        {" {\"a\":1} ", "\" {\\\"a\\\":1} \""},  // neither first nor last character
        {"[1,2]", "\"[1,2]\""},
        {"42", "\"42\""},
        {"null", "\"null\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BodyFormatter::Format(c.value), c.body) << c.value;
        EXPECT_EQ(BodyFormatter::Format(c.value.c_str()), c.body) << c.value;
    }
}

TEST(FirebaseBodyFormatter, BoolsAndNumbers) {
    EXPECT_EQ(BodyFormatter::Format(true), "true");
    EXPECT_EQ(BodyFormatter::Format(false), "false");
    EXPECT_EQ(BodyFormatter::Format(0), "0");
    EXPECT_EQ(BodyFormatter::Format(-7), "-7");
    EXPECT_EQ(BodyFormatter::Format(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(BodyFormatter::Format(12.5f), "12.5");
    EXPECT_EQ(BodyFormatter::Format(12.5), "12.5");
    EXPECT_EQ(BodyFormatter::Format(0.1f), "0.1");  // float precision, not 0.10000000149...
    EXPECT_EQ(BodyFormatter::Format(0.1), "0.1");
    EXPECT_EQ(BodyFormatter::Format(100.0f), "100");
    EXPECT_EQ(BodyFormatter::Format(-2500.75), "-2500.75");
    // Whatever the text, it must read back as the same number.
    for (double d : {1.0 / 3.0, 123456789.123456789, 1e-7, 6.02e23}) {
        auto text = BodyFormatter::Format(d);
        EXPECT_EQ(engine::Json::parse(text).get<double>(), d) << text;
    }
    for (float f : {1.f / 3.f, 99999.99f, 3.4e38f}) {
        auto text = BodyFormatter::Format(f);
        EXPECT_EQ(static_cast<float>(engine::Json::parse(text).get<double>()), f) << text;
    }
}

TEST(FirebaseBodyFormatter, RecordsAndJsonObjectsGoOutAsFieldNameJson) {
    fbtest::Trip trip{"bus \"7\"", 12, 3.25f, true};
    EXPECT_EQ(BodyFormatter::Format(trip), R"({"busId":"bus \"7\"","stops":12,"fare":3.25,"premium":true})");
    engine::Json object = {{"canTest", 1}};
    EXPECT_EQ(BodyFormatter::Format(object), R"({"canTest":1})");
}

TEST(FirebaseBodyFormatter, ArraysDictionariesAndUnwritableValuesAreRefused) {
    EXPECT_THROW(BodyFormatter::Format(std::vector<int>{1, 2}), std::invalid_argument);
    EXPECT_THROW(BodyFormatter::Format(std::vector<std::string>{"a"}), std::invalid_argument);
    EXPECT_THROW((BodyFormatter::Format(std::map<std::string, int>{{"a", 1}})), std::invalid_argument);
    EXPECT_THROW(BodyFormatter::Format(engine::Json::array({1, 2})), std::invalid_argument);
    EXPECT_THROW(BodyFormatter::Format(std::nan("")), std::invalid_argument);
    EXPECT_THROW(BodyFormatter::Format(std::numeric_limits<float>::infinity()), std::invalid_argument);
    EXPECT_THROW(BodyFormatter::Format(std::string("bad \xff utf-8")), std::invalid_argument);
}

TEST(FirebaseBodyFormatter, OneKeyMergeBody) {
    EXPECT_EQ(BodyFormatter::FormatOneKey("coins", 1250.5f), R"({"coins":1250.5})");
    EXPECT_EQ(BodyFormatter::FormatOneKey("multiplayerTicket", 3), R"({"multiplayerTicket":3})");
    EXPECT_EQ(BodyFormatter::FormatOneKey("qiroValue", "abc"), R"({"qiroValue":"abc"})");
    EXPECT_EQ(BodyFormatter::FormatOneKey("uid\"1", "name"), R"({"uid\"1":"name"})");
    EXPECT_EQ(BodyFormatter::FormatOneKey("info", "{\"a\":1}"), R"({"info":{"a":1}})");
    EXPECT_THROW(BodyFormatter::FormatOneKey("list", std::vector<int>{1}), std::invalid_argument);
}

}  // namespace
