#pragma once
// What a service answered about each key, kept for a while: the room loop reads a fresh answer
// or leaves the key to be asked, and the worker asks about what is waiting. Not locked: it lives
// under its HttpWorker's lock.
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rooms {

template <class Answer>
class AnswerCache {
public:
    using Clock = std::chrono::steady_clock;
    struct Kept {
        Answer answer;
        Clock::time_point at;
    };

    explicit AnswerCache(Clock::duration life) : life_(life) {}

    Clock::duration Life() const { return life_; }
    // The fresh answer about key; otherwise nullptr, and key waits to be asked (newlyAsked: it
    // was not waiting before, so the worker is to be woken).
    const Answer* Find(const std::string& key, Clock::time_point now, bool& newlyAsked) {
        newlyAsked = false;
        auto it = kept_.find(key);
        if (it != kept_.end() && now - it->second.at < life_) return &it->second.answer;
        newlyAsked = asked_.insert(key).second;
        return nullptr;
    }
    // The last answer about key however old, or nullptr.
    const Kept* Last(const std::string& key) const {
        auto it = kept_.find(key);
        return it == kept_.end() ? nullptr : &it->second;
    }
    bool Waiting(const std::string& key) const { return asked_.count(key) != 0; }
    // Up to most of the waiting keys, in order.
    std::vector<std::string> Waiting(std::size_t most) const {
        std::vector<std::string> out;
        for (auto it = asked_.begin(); it != asked_.end() && out.size() < most; ++it) out.push_back(*it);
        return out;
    }
    void Keep(const std::string& key, Answer answer, Clock::time_point at) {
        kept_[key] = Kept{std::move(answer), at};
        asked_.erase(key);
    }
    // Stale answers go, except those keep(key) holds on to.
    template <class Hold>
    void DropStale(Clock::time_point now, Hold&& hold) {
        for (auto it = kept_.begin(); it != kept_.end();)
            it = now - it->second.at >= life_ && !hold(it->first) ? kept_.erase(it) : std::next(it);
    }

private:
    Clock::duration life_;
    std::map<std::string, Kept> kept_;
    std::set<std::string> asked_;
};

}  // namespace rooms
