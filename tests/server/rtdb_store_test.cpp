// The database file under many writers at once: each write stays whole, sees those before it,
// and a failed one takes nothing else down with it; what readers see in memory is what the file holds.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "server/cloud/rtdb/RtdbStore.h"

namespace citybus::test {
namespace {

using nlohmann::json;
using cloud::DbPath;

// Starts 64 threads that write to one store, then opens the same file again and checks what was
// kept. Each write bumps a shared counter and adds an entry of its own, and one in five throws
// after doing both. The counter shows whether writes ran one after another, and the entries show
// whether each was kept whole or undone whole. The fixture gives each test a fresh directory and
// removes it afterwards.
class RtdbStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "rtdb-store-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the mutable buffer, and dir is
        // taken only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

TEST_F(RtdbStoreTest, ConcurrentWritersStayWholeAndSerial) {
    constexpr int kWriters = 64;
    constexpr int kWrites = 20;
    std::atomic<int> refused{0};
    {
        cloud::RtdbStore store(dir / "db.sqlite");
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w) {
            threads.emplace_back([&, w] {
                for (int i = 0; i < kWrites; ++i) {
                    try {
                        store.Write([&](cloud::RtdbStore::Session& s) {
                            // Read-modify-write: any two writes running interleaved would lose a count.
                            const json count = s.Get(DbPath::FromUrl("/count"));
                            s.Set(DbPath::FromUrl("/count"), count.is_null() ? json(1) : json(count.get<int>() + 1));
                            const std::string key = "/w" + std::to_string(w) + "/" + std::to_string(i);
                            s.Set(DbPath::FromUrl(key), json{{"a", i}, {"b", i}});
                            if (i % 5 == 4) throw std::runtime_error("refused");
                        });
                    } catch (const std::runtime_error&) {
                        ++refused;
                    }
                }
            });
        }
        for (auto& t : threads) t.join();
        store.Read([&](cloud::RtdbStore::Session& s) {
            EXPECT_EQ(s.Get(DbPath::FromUrl("/count")), json(kWriters * kWrites - refused)) << "read from memory";
            EXPECT_EQ(s.Get(DbPath::FromUrl("/w3/4")), json()) << "a refused write never reaches the readers";
            EXPECT_EQ(s.Get(DbPath::FromUrl("/w3/3")), json({{"a", 3}, {"b", 3}}));
        });
    }
    ASSERT_EQ(refused, kWriters * kWrites / 5);

    cloud::RtdbStore reopened(dir / "db.sqlite");
    reopened.Read([&](cloud::RtdbStore::Session& s) {
        EXPECT_EQ(s.Get(DbPath::FromUrl("/count")), json(kWriters * kWrites - refused));
        for (int w = 0; w < kWriters; ++w) {
            for (int i = 0; i < kWrites; ++i) {
                const json v = s.Get(DbPath::FromUrl("/w" + std::to_string(w) + "/" + std::to_string(i)));
                EXPECT_EQ(v, i % 5 == 4 ? json() : json({{"a", i}, {"b", i}})) << w << "/" << i;
            }
        }
    });
    EXPECT_EQ(std::filesystem::status(dir / "db.sqlite").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// At a low rate a write is committed and acknowledged on its caller's thread, with no other
// thread to wake; its readers see it as soon as it is acknowledged.
TEST_F(RtdbStoreTest, AWriteToAnIdleStoreIsDurableBeforeWriteAsyncReturns) {
    auto owned = std::make_unique<cloud::RtdbStore>(dir / "db.sqlite");
    cloud::RtdbStore& store = *owned;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::thread::id ranOn;
        bool acknowledged = false;
        store.WriteAsync([&](cloud::RtdbStore::Session& s) { s.Set(DbPath::FromUrl("/n"), json(i)); },
                         [&](std::exception_ptr error) {
                             EXPECT_FALSE(error);
                             ranOn = std::this_thread::get_id();
                             acknowledged = true;
                         });
        ASSERT_TRUE(acknowledged);
        EXPECT_EQ(ranOn, std::this_thread::get_id());
        store.Read([&](cloud::RtdbStore::Session& s) { EXPECT_EQ(s.Get(DbPath::FromUrl("/n")), json(i)); });
    }
    owned.reset();
    cloud::RtdbStore reopened(dir / "db.sqlite");
    reopened.Read([&](cloud::RtdbStore::Session& s) { EXPECT_EQ(s.Get(DbPath::FromUrl("/n")), json(2)); });
}

// Each step is one write; after it, the tree readers get from memory must equal the one a fresh
// open loads from the file, for the whole tree, a node and a shallow look.
TEST_F(RtdbStoreTest, ReadersSeeWhatTheFileHoldsAfterEveryKindOfWrite) {
    struct Step {
        const char* what;
        const char* path;
        json value;
    };
    const Step steps[] = {
        {"a tree", "/users/u1", {{"coins", 5}, {"info", {{"name", "Ana"}, {"level", 2}}}}},
        {"a second branch", "/users/u2/coins", 7},
        {"a leaf replaced", "/users/u1/coins", 6.5},
        {"a primitive replaced by an object", "/users/u2/coins", {{"gold", 1}}},
        {"an object replaced by a primitive", "/users/u1/info", "plain"},
        {"below a primitive", "/users/u1/info/deeper/still", true},
        {"a leaf deleted, its emptied parents go", "/users/u2/coins/gold", nullptr},
        {"a subtree deleted", "/users/u1", nullptr},
        {"the root replaced", "", {{"news", {{"n1", "hello"}}}, {"gameVersion", "1.2"}}},
        {"everything deleted", "", nullptr},
        {"written again", "/a/b/c", 1},
    };
    const char* const looks[] = {"", "/users", "/users/u1", "/users/u2/coins", "/a/b"};
    // Whole values and shallow ones, at each place looked at.
    const auto look = [&](const cloud::RtdbStore& from) {
        std::vector<std::pair<json, json>> seen;
        from.Read([&](cloud::RtdbStore::Session& s) {
            for (const char* at : looks) seen.emplace_back(s.Get(DbPath::FromUrl(at)), s.GetShallow(DbPath::FromUrl(at)));
        });
        return seen;
    };
    auto store = std::make_unique<cloud::RtdbStore>(dir / "db.sqlite");
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        store->Write([&](cloud::RtdbStore::Session& s) { s.Set(DbPath::FromUrl(step.path), step.value); });
        const auto live = look(*store);
        // The file is one store's alone: the fresh open comes after this one closes.
        store.reset();
        const auto fresh = look(cloud::RtdbStore(dir / "db.sqlite"));
        for (std::size_t i = 0; i < live.size(); ++i) {
            SCOPED_TRACE(looks[i]);
            EXPECT_EQ(live[i].first, fresh[i].first);
            EXPECT_EQ(live[i].second, fresh[i].second);
        }
        store = std::make_unique<cloud::RtdbStore>(dir / "db.sqlite");
    }
    store->Read([&](cloud::RtdbStore::Session& s) { EXPECT_EQ(s.Get(DbPath()), json({{"a", {{"b", {{"c", 1}}}}}})); });
}

// Writes queued during a commit share the next transaction; each must see those before it (and
// its own earlier sets), however they overlap, and the file must end up as the tree in memory.
// The queued writes are issued from inside a first write, so they all land in one transaction.
TEST_F(RtdbStoreTest, WritesSharingATransactionSeeEachOtherAndLeaveTheFileAsTheTree) {
    const auto at = [](const char* path) { return DbPath::FromUrl(path); };
    auto owned = std::make_unique<cloud::RtdbStore>(dir / "db.sqlite");
    cloud::RtdbStore& store = *owned;
    store.Write([&](cloud::RtdbStore::Session& s) {
        s.Set(at("/a"), {{"b", 1}, {"c", {{"d", 2}}}});
        s.Set(at("/p"), 5);
        s.Set(at("/q"), {{"r", 1}});
        s.Set(at("/z"), {{"y", 1}});
    });

    using Write = std::function<void(cloud::RtdbStore::Session&)>;
    std::vector<json> seen;
    const std::vector<std::pair<const char*, Write>> queued = {
        {"an object replaced by a primitive", [&](auto& s) { s.Set(at("/a/c"), 7); }},
        {"below the primitive just written", [&](auto& s) { s.Set(at("/a/c/e"), 3); }},
        {"below a committed primitive", [&](auto& s) { s.Set(at("/p/x"), 1); }},
        {"a primitive, then below it in the same write",
         [&](auto& s) {
             s.Set(at("/q"), 9);
             s.Set(at("/q/s"), 2);
         }},
        {"undone after a set", [&](auto& s) {
             s.Set(at("/a"), 1);
             throw std::runtime_error("refused");
         }},
        {"reads what the others left",
         [&](auto& s) {
             seen.push_back(s.Get(at("/a")));
             seen.push_back(s.GetShallow(at("/q")));
             seen.push_back(s.Get(at("/p")));
         }},
        {"a delete below, then a set beside it", [&](auto& s) {
             s.Set(at("/z/y"), nullptr);
             s.Set(at("/z/k"), 2);
         }},
        {"the emptied node written as a primitive", [&](auto& s) { s.Set(at("/z/k"), nullptr); s.Set(at("/z"), "flat"); }},
    };
    std::vector<std::exception_ptr> outcomes(queued.size());
    std::atomic<int> pending{static_cast<int>(queued.size())};
    store.Write([&](cloud::RtdbStore::Session& s) {
        s.Set(at("/first"), true);
        for (std::size_t i = 0; i < queued.size(); ++i)
            store.WriteAsync(queued[i].second, [&, i](std::exception_ptr error) {
                outcomes[i] = error;
                --pending;
            });
    });
    while (pending > 0) std::this_thread::yield();
    for (std::size_t i = 0; i < queued.size(); ++i)
        EXPECT_EQ(outcomes[i] != nullptr, i == 4) << queued[i].first;

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], json({{"b", 1}, {"c", {{"e", 3}}}}));
    EXPECT_EQ(seen[1], json({{"s", 2}}));
    EXPECT_EQ(seen[2], json({{"x", 1}}));

    const json expected = {{"a", {{"b", 1}, {"c", {{"e", 3}}}}}, {"p", {{"x", 1}}}, {"q", {{"s", 2}}},
                           {"z", "flat"},                       {"first", true}};
    store.Read([&](cloud::RtdbStore::Session& s) { EXPECT_EQ(s.Get(DbPath()), expected) << "in memory"; });
    owned.reset();
    cloud::RtdbStore loaded(dir / "db.sqlite");
    loaded.Read([&](cloud::RtdbStore::Session& s) { EXPECT_EQ(s.Get(DbPath()), expected) << "in the file"; });
}

// A write alone in its transaction that fails undoes all it set, and the store goes on.
TEST_F(RtdbStoreTest, AFailedWriteAloneLeavesNothingAndTheNextOneLands) {
    auto owned = std::make_unique<cloud::RtdbStore>(dir / "db.sqlite");
    cloud::RtdbStore& store = *owned;
    store.Write([&](cloud::RtdbStore::Session& s) { s.Set(DbPath::FromUrl("/kept"), 1); });
    EXPECT_THROW(store.Write([&](cloud::RtdbStore::Session& s) {
        s.Set(DbPath::FromUrl("/kept"), nullptr);
        s.Set(DbPath::FromUrl("/lost"), 2);
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    store.Write([&](cloud::RtdbStore::Session& s) { s.Set(DbPath::FromUrl("/next"), 3); });
    const json expected = {{"kept", 1}, {"next", 3}};
    store.Read([&](cloud::RtdbStore::Session& s) { EXPECT_EQ(s.Get(DbPath()), expected); });
    owned.reset();
    cloud::RtdbStore loaded(dir / "db.sqlite");
    loaded.Read([&](cloud::RtdbStore::Session& s) { EXPECT_EQ(s.Get(DbPath()), expected); });
}

// One process serves a file: a second store on it is refused at once, with a message that names
// the file, until the first one closes; the first keeps its writes meanwhile.
TEST_F(RtdbStoreTest, ASecondStoreOnALiveFileIsRefusedUntilTheFirstCloses) {
    auto first = std::make_unique<cloud::RtdbStore>(dir / "db.sqlite");
    first->Write([&](cloud::RtdbStore::Session& s) { s.Set(DbPath::FromUrl("/n"), 1); });
    try {
        cloud::RtdbStore second(dir / "db.sqlite");
        ADD_FAILURE() << "a second store opened a live file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("db.sqlite is in use by another process"), std::string::npos) << e.what();
    }
    first->Write([&](cloud::RtdbStore::Session& s) { s.Set(DbPath::FromUrl("/n"), 2); });
    first.reset();
    cloud::RtdbStore second(dir / "db.sqlite");
    second.Read([&](cloud::RtdbStore::Session& s) { EXPECT_EQ(s.Get(DbPath::FromUrl("/n")), json(2)); });
}

}  // namespace
}  // namespace citybus::test
