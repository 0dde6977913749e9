#pragma once
// A widget event. Listeners bound in the scene (persistent) survive RemoveAllListeners; those
// added by code do not, so a screen can rebind its buttons without losing the scene's actions.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Object.h"

namespace engine {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener fn) { code_.push_back(Entry{std::move(fn), nullptr, {}, {}}); }
    // A listener on a scene object: skipped once that object is destroyed, removable by name.
    void AddListener(const Object* target, std::string method, Listener fn) {
        code_.push_back(MakeEntry(target, std::move(method), std::move(fn)));
    }
    // Removes the code listeners added with this target and method name.
    void RemoveListener(const Object* target, const std::string& method) {
        std::erase_if(code_, [&](const Entry& e) { return e.target == target && e.method == method; });
    }
    void RemoveAllListeners() { code_.clear(); }

    // What a scene builder uses to bind an action in the scene.
    void AddPersistentListener(Listener fn) { persistent_.push_back(Entry{std::move(fn), nullptr, {}, {}}); }
    void AddPersistentListener(const Object* target, std::string method, Listener fn) {
        persistent_.push_back(MakeEntry(target, std::move(method), std::move(fn)));
    }

    // Scene listeners first, then code ones, each in the order added. A listener that throws is
    // logged and the others still run. Listeners added or removed meanwhile count from the next call.
    void Invoke(Args... args) {
        std::vector<Entry> calls = persistent_;
        calls.insert(calls.end(), code_.begin(), code_.end());
        for (const Entry& e : calls) {
            if (e.target && !(e.targetAlive && *e.targetAlive)) continue;
            try {
                e.fn(args...);
            } catch (const std::exception& ex) {
                Debug::LogError(std::string(ex.what()) + Where(e));
            } catch (...) {
                Debug::LogError("unknown exception" + Where(e));
            }
        }
    }

    int GetListenerCount() const { return static_cast<int>(code_.size()); }
    int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }

private:
    struct Entry {
        Listener fn;
        const Object* target;
        std::shared_ptr<bool> targetAlive;
        std::string method;
    };

    static Entry MakeEntry(const Object* target, std::string method, Listener fn) {
        return Entry{std::move(fn), target, target ? target->LifeToken() : nullptr, std::move(method)};
    }
    static std::string Where(const Entry& e) {
        return " (in UI listener " + (e.method.empty() ? std::string("<lambda>") : e.method) + ")";
    }

    std::vector<Entry> persistent_;
    std::vector<Entry> code_;
};

}  // namespace engine
