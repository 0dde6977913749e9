#include "server/cloud/rtdb/DataView.h"

namespace cloud {
namespace {

using nlohmann::json;

json Descend(const json& value, const DbPath& rel) {
    const json* node = &value;
    for (const auto& key : rel.Keys()) {
        if (!node->is_object()) return json();
        auto it = node->find(key);
        if (it == node->end()) return json();
        node = &*it;
    }
    return *node;
}

// Sets value at rel below root, turning primitives on the way into objects and pruning
// objects a delete leaves empty, as storage does.
void SetBelow(json& root, const std::vector<std::string>& keys, std::size_t index, const json& value) {
    const std::string& key = keys[index];
    if (index + 1 == keys.size()) {
        if (value.is_null()) {
            if (root.is_object()) root.erase(key);
        } else {
            if (!root.is_object()) root = json::object();
            root[key] = value;
        }
    } else {
        if (value.is_null()) {
            if (!root.is_object()) return;
            auto it = root.find(key);
            if (it == root.end()) return;
            SetBelow(*it, keys, index + 1, value);
            if (it->is_null()) root.erase(it);
        } else {
            if (!root.is_object()) root = json::object();
            SetBelow(root[key], keys, index + 1, value);
        }
    }
    if (root.is_object() && root.empty()) root = json();
}

}  // namespace

json CachedView::Get(const DbPath& path) {
    const std::string key = path.StorageKey();
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    json value = base_.Get(path);
    cache_.emplace(key, value);
    return value;
}

json PendingView::Get(const DbPath& path) {
    // A write covering the whole node makes what storage holds there irrelevant.
    std::size_t first = 0;
    bool covered = false;
    for (std::size_t i = 0; i < writes_.size(); ++i) {
        if (writes_[i].first.Contains(path)) {
            first = i;
            covered = true;
        }
    }
    json result = covered ? Descend(writes_[first].second, path.RelativeTo(writes_[first].first)) : base_.Get(path);
    for (std::size_t i = covered ? first + 1 : 0; i < writes_.size(); ++i) {
        const auto& [writePath, value] = writes_[i];
        if (writePath.Contains(path)) {
            result = Descend(value, path.RelativeTo(writePath));
        } else if (path.Contains(writePath)) {
            SetBelow(result, writePath.RelativeTo(path).Keys(), 0, value);
        }
    }
    return result;
}

}  // namespace cloud
