#include "server/cloud/rtdb/DataView.h"

#include <algorithm>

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

const json* FindInTree(const json& tree, const DbPath& path) {
    const json* node = &tree;
    for (const auto& key : path.Keys()) {
        if (!node->is_object()) return nullptr;
        auto it = node->find(key);
        if (it == node->end()) return nullptr;
        node = &*it;
    }
    return node->is_null() ? nullptr : node;
}

void SetInTree(json& tree, const DbPath& path, const json& canonical) {
    if (path.IsRoot()) {
        tree = canonical;
        return;
    }
    SetBelow(tree, path.Keys(), 0, canonical);
}

json CachedView::Get(const DbPath& path) {
    const std::string key = path.StorageKey();
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    json value = base_.Get(path);
    cache_.emplace(key, value);
    return value;
}

PendingView::PendingView(DataView& base, const std::vector<std::pair<DbPath, json>>& writes)
    : base_(base), writes_(writes) {
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (!byPath_.emplace(writes[i].first.Keys(), i).second) overlapping_ = true;
    }
    // Sorted, a path that holds another comes right before the first path inside it.
    const std::vector<std::string>* previous = nullptr;
    for (const auto& [keys, index] : byPath_) {
        if (previous && keys.size() > previous->size() && std::equal(previous->begin(), previous->end(), keys.begin()))
            overlapping_ = true;
        previous = &keys;
    }
}

json PendingView::Get(const DbPath& path) {
    if (overlapping_) return GetInOrder(path);
    const auto& keys = path.Keys();
    std::vector<std::string> prefix;
    prefix.reserve(keys.size());
    for (std::size_t depth = 0;; ++depth) {
        auto it = byPath_.find(prefix);
        if (it != byPath_.end()) {
            const auto& [writePath, value] = writes_[it->second];
            return Descend(value, path.RelativeTo(writePath));
        }
        if (depth == keys.size()) break;
        prefix.push_back(keys[depth]);
    }
    json result;
    bool read = false;
    for (auto it = byPath_.lower_bound(keys); it != byPath_.end(); ++it) {
        const auto& below = it->first;
        if (below.size() < keys.size() || !std::equal(keys.begin(), keys.end(), below.begin())) break;
        if (!read) {
            result = base_.Get(path);
            read = true;
        }
        const auto& [writePath, value] = writes_[it->second];
        SetBelow(result, writePath.RelativeTo(path).Keys(), 0, value);
    }
    return read ? result : base_.Get(path);
}

json PendingView::GetInOrder(const DbPath& path) {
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
