#include "server/rooms/RoomDirectory.h"

namespace rooms {
namespace {

class InProcessDirectory final : public RoomDirectory {
public:
    void Claim(const std::string& world, const DirectoryEntry& entry, ClaimDone done) override {
        done(worlds_[world].emplace(entry.listing.name, entry).second ? ClaimResult::Claimed : ClaimResult::Exists, {});
    }
    void Update(const std::string& world, const DirectoryEntry& entry) override {
        worlds_[world][entry.listing.name] = entry;
    }
    void Remove(const std::string& world, const std::string& name) override {
        auto it = worlds_.find(world);
        if (it != worlds_.end()) it->second.erase(name);
    }
    std::optional<DirectoryEntry> Find(const std::string& world, const std::string& name) override {
        auto it = worlds_.find(world);
        if (it == worlds_.end()) return std::nullopt;
        auto room = it->second.find(name);
        if (room == it->second.end()) return std::nullopt;
        return room->second;
    }
    std::vector<DirectoryEntry> List(const std::string& world) override {
        std::vector<DirectoryEntry> out;
        auto it = worlds_.find(world);
        if (it == worlds_.end()) return out;
        out.reserve(it->second.size());
        for (const auto& [name, e] : it->second) out.push_back(e);
        return out;
    }
    void PublishOnline(const std::map<std::string, int>& playersByWorld) override { online_ = playersByWorld; }
    int Online(const std::string& world) override {
        auto it = online_.find(world);
        return it == online_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, std::map<std::string, DirectoryEntry>> worlds_;
    std::map<std::string, int> online_;
};

}  // namespace

std::unique_ptr<RoomDirectory> MakeInProcessDirectory() { return std::make_unique<InProcessDirectory>(); }

}  // namespace rooms
