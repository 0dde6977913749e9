#pragma once
// A multicast callback list for component events (a video player's started, ended, error...).
// A handler added with a target object is called only while that object lives, so a subscriber
// whose scene has unloaded is not called; it is dropped on the next change to the list.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class Delegate {
public:
    using Handler = std::function<void(Args...)>;

    // The returned id is what Remove takes.
    int Add(Handler h) { return Insert(nullptr, std::move(h)); }
    int Add(const Object* target, Handler h) { return Insert(target, std::move(h)); }
    Delegate& operator+=(Handler h) { Add(std::move(h)); return *this; }
    void Remove(int id) { std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; }); }
    void Clear() { handlers_.clear(); }
    bool empty() const { return size() == 0; }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& e : handlers_) n += e.Live() ? 1 : 0;
        return n;
    }

    // Runs on a copy so a handler may add or remove handlers.
    void Invoke(Args... args) const {
        auto snapshot = handlers_;
        for (auto& e : snapshot)
            if (e.fn && e.Live()) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Handler fn;
        std::shared_ptr<bool> targetAlive;  // null: no target
        bool Live() const { return !targetAlive || *targetAlive; }
    };
    int Insert(const Object* target, Handler h) {
        std::erase_if(handlers_, [](const Entry& e) { return !e.Live(); });
        handlers_.push_back({++nextId_, std::move(h), target ? target->LifeToken() : nullptr});
        return nextId_;
    }
    std::vector<Entry> handlers_;
    int nextId_ = 0;
};

}  // namespace engine
