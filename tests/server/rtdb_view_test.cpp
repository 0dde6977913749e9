// newData as rules see it: the stored tree with a request's writes laid over it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/cloud/rtdb/DataView.h"

namespace citybus::test {
namespace {

using nlohmann::json;

// Checks a view that lays pending writes over a base tree without storing them. The base is an
// in-memory JSON tree that counts how often it is asked. The table cases compare merged reads with
// literal JSON, and the last test uses the count to show when the base is left alone, by writes
// that cover the node or by a cache in front.
class CountingView : public cloud::DataView {
public:
    explicit CountingView(json root) : root_(std::move(root)) {}
    json Get(const cloud::DbPath& path) override {
        ++reads;
        const json* node = &root_;
        for (const auto& key : path.Keys()) {
            // Answers null for a missing key and for a path leading through a primitive. The
            // contains check must come first, because the const operator[] may not be used with an
            // absent key.
            if (!node->is_object() || !node->contains(key)) return json();
            node = &(*node)[key];
        }
        return *node;
    }
    int reads = 0;

private:
    json root_;
};

struct OverlayCase {
    const char* name;
    const char* base;
    // Order matters: where two writes overlap, the later one wins.
    std::vector<std::pair<const char*, const char*>> writes;  // path, canonical value
    const char* read;
    const char* expected;
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.name; }

class PendingViewTest : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(PendingViewTest, ShowsTheTreeAfterTheWrites) {
    const OverlayCase& c = GetParam();
    CountingView base(json::parse(c.base));
    std::vector<std::pair<cloud::DbPath, json>> writes;
    for (const auto& [path, value] : c.writes) writes.emplace_back(cloud::DbPath::FromUrl(path), json::parse(value));
    cloud::PendingView view(base, writes);
    EXPECT_EQ(view.Get(cloud::DbPath::FromUrl(c.read)), json::parse(c.expected));
}

// In LaterWriteInsideEarlierWins, /u becomes {"x":1,"y":1} and then /u/x becomes 2, so the read
// gives x 2 and y 1. SiblingNamedAlike writes /u/ab and "/u/a b", which share a text prefix with
// /u/a but are not below it. Deletes prune upwards: removing the only leaf under /u makes /u
// itself null.
INSTANTIATE_TEST_SUITE_P(
    Cases, PendingViewTest,
    ::testing::Values(
        OverlayCase{"Untouched", R"({"a":{"b":1}})", {{"/x", "1"}}, "/a", R"({"b":1})"},
        OverlayCase{"WriteAtTheNode", R"({"a":{"b":1}})", {{"/a", R"({"c":2})"}}, "/a", R"({"c":2})"},
        OverlayCase{"WriteAboveTheNode", R"({"a":{"b":1}})", {{"/a", R"({"b":{"c":3}})"}}, "/a/b", R"({"c":3})"},
        OverlayCase{"WritesBelowMerge", R"({"u":{"x":1,"y":2}})", {{"/u/x", "5"}, {"/u/z/w", "true"}}, "/u",
                    R"({"x":5,"y":2,"z":{"w":true}})"},
        OverlayCase{"DeleteBelowPrunes", R"({"u":{"x":{"y":1}}})", {{"/u/x/y", "null"}}, "/u", "null"},
        OverlayCase{"DeleteKeepsSiblings", R"({"u":{"x":1,"y":2}})", {{"/u/x", "null"}}, "/u", R"({"y":2})"},
        OverlayCase{"ChildOverPrimitive", R"({"u":5})", {{"/u/x", "1"}}, "/u", R"({"x":1})"},
        OverlayCase{"DeleteUnderMissing", R"({})", {{"/u/x", "null"}}, "/u", "null"},
        OverlayCase{"SiblingNamedAlike", R"({"u":{"a":1}})", {{"/u/ab", "2"}, {"/u/a b", "3"}}, "/u/a", "1"},
        OverlayCase{"LaterWriteInsideEarlierWins", R"({})", {{"/u", R"({"x":1,"y":1})"}, {"/u/x", "2"}}, "/u",
                    R"({"x":2,"y":1})"},
        OverlayCase{"ReadAboveAllWrites", R"({"users":{"a":{"c":1}}})", {{"/users/a/c", "2"}, {"/users/b/c", "3"}}, "/",
                    R"({"users":{"a":{"c":2},"b":{"c":3}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PendingViewCostTest, CoveredNodesDoNotReadStorage) {
    CountingView base(json::parse(R"({"users":{"a":{"big":"tree"}}})"));
    std::vector<std::pair<cloud::DbPath, json>> writes = {{cloud::DbPath::FromUrl("/users/a"), json{{"coins", 1}}}};
    cloud::PendingView view(base, writes);
    EXPECT_EQ(view.Get(cloud::DbPath::FromUrl("/users/a/coins")), json(1));
    // The write at /users/a replaces everything below it, so the answer is known without the base.
    EXPECT_EQ(base.reads, 0);

    cloud::CachedView cached(base);
    cached.Get(cloud::DbPath::FromUrl("/users"));
    cached.Get(cloud::DbPath::FromUrl("/users"));
    // The count was still 0 before these two reads, so just the first of them reached the base.
    EXPECT_EQ(base.reads, 1);
}

}  // namespace
}  // namespace citybus::test
