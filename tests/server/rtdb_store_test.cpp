// The database file under many writers at once: each write stays whole, sees those before it,
// and a failed one takes nothing else down with it.
#include <unistd.h>

#include <atomic>
#include <filesystem>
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
            // w is captured by value because the loop changes it while earlier threads still run.
            threads.emplace_back([&, w] {
                for (int i = 0; i < kWrites; ++i) {
                    try {
                        store.Write([&](cloud::RtdbStore::Session& s) {
                            // Read-modify-write: any two writes running interleaved would lose a count.
                            const json count = s.Get(DbPath::FromUrl("/count"));
                            s.Set(DbPath::FromUrl("/count"), count.is_null() ? json(1) : json(count.get<int>() + 1));
                            const std::string key = "/w" + std::to_string(w) + "/" + std::to_string(i);
                            s.Set(DbPath::FromUrl(key), json{{"a", i}, {"b", i}});
                            // Thrown after both Sets, so a refused write has something to undo. It
                            // hits i = 4, 9, 14 and 19.
                            if (i % 5 == 4) throw std::runtime_error("refused");
                        });
                    } catch (const std::runtime_error&) {
                        ++refused;
                    }
                }
            });
        }
        for (auto& t : threads) t.join();
    }
    // 1280 writes with 256 refused leave a count of 1024 below.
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

}  // namespace
}  // namespace citybus::test
