#pragma once
// Read access to a database tree in its stored form, as rules see it ("data", "newData", "root").
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/cloud/rtdb/DbPath.h"

namespace cloud {

class DataView {
public:
    virtual ~DataView() = default;
    // The subtree at path in stored form (TreeCodec::Canonical), null when absent.
    virtual nlohmann::json Get(const DbPath& path) = 0;
};

// The node at path inside a stored-form tree, or nullptr when absent.
const nlohmann::json* FindInTree(const nlohmann::json& tree, const DbPath& path);
// Replaces the node at path in a stored-form tree as storage does: primitives on the way become
// objects, and objects a delete leaves empty disappear (null for the whole tree when nothing is left).
void SetInTree(nlohmann::json& tree, const DbPath& path, const nlohmann::json& canonical);

// Remembers what it read: a rule set may look at the same node many times in one request.
class CachedView : public DataView {
public:
    explicit CachedView(DataView& base) : base_(base) {}
    nlohmann::json Get(const DbPath& path) override;

private:
    DataView& base_;
    std::map<std::string, nlohmann::json> cache_;
};

// The tree as it would be after a set of writes (path, canonical value), without touching storage.
// Writes are indexed by path, so a request of many writes costs each lookup a few steps rather
// than a pass over all of them.
class PendingView : public DataView {
public:
    PendingView(DataView& base, const std::vector<std::pair<DbPath, nlohmann::json>>& writes);
    nlohmann::json Get(const DbPath& path) override;

private:
    nlohmann::json GetInOrder(const DbPath& path);

    DataView& base_;
    const std::vector<std::pair<DbPath, nlohmann::json>>& writes_;
    std::map<std::vector<std::string>, std::size_t> byPath_;
    bool overlapping_ = false;  // some write lies inside another: later ones win, in order
};

}  // namespace cloud
