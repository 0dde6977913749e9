#pragma once
// A multicast callback list for component events (a video player's started, ended, error...).
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Delegate {
public:
    using Handler = std::function<void(Args...)>;

    // The returned id is what Remove takes.
    int Add(Handler h) {
        handlers_.push_back({++nextId_, std::move(h)});
        return nextId_;
    }
    Delegate& operator+=(Handler h) { Add(std::move(h)); return *this; }
    void Remove(int id) { std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; }); }
    void Clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }

    // Runs on a copy so a handler may add or remove handlers.
    void Invoke(Args... args) const {
        auto snapshot = handlers_;
        for (auto& e : snapshot)
            if (e.fn) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Handler fn;
    };
    std::vector<Entry> handlers_;
    int nextId_ = 0;
};

}  // namespace engine
