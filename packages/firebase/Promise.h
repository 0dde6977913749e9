#pragma once
// A small main-thread promise for request continuations: Then runs on success, Catch on a
// failure of the request or of any Then before it in the chain.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Debug.h"

namespace firebase {

template <class T>
class Promise {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    Promise() : state_(std::make_shared<State>()) {}

    // `onResolved` takes the value (nothing for Promise<void>). The returned promise resolves
    // after it has run, or fails with this promise's failure or with what the action threw.
    template <class F>
    Promise<void> Then(F onResolved) const {
        Promise<void> next;
        Listen([next, fn = std::move(onResolved)](const State& s) {
            if (s.error) {
                next.Reject(s.error);
                return;
            }
            try {
                if constexpr (std::is_void_v<T>) fn();
                else fn(*s.value);
                next.Resolve();
            } catch (...) {
                next.Reject(std::current_exception());
            }
        });
        return next;
    }

    // Runs `onRejected` when this promise fails; returns this promise.
    Promise Catch(std::function<void(const std::exception&)> onRejected) const {
        Listen([fn = std::move(onRejected)](const State& s) {
            if (!s.error) return;
            try {
                try {
                    std::rethrow_exception(s.error);
                } catch (const std::exception& e) {
                    fn(e);
                } catch (...) {
                    fn(std::runtime_error("unknown failure"));
                }
            } catch (const std::exception& e) {
                engine::Debug::LogError(std::string("request failure handler failed: ") + e.what());
            } catch (...) {
                engine::Debug::LogError("request failure handler failed");
            }
        });
        return *this;
    }

    // A promise settles once; later calls are ignored.
    void Resolve(Value value = {}) const {
        if (state_->settled) return;
        state_->value.emplace(std::move(value));
        Settle();
    }
    void Reject(std::exception_ptr error) const {
        if (state_->settled) return;
        state_->error = error ? error : std::make_exception_ptr(std::runtime_error("unknown failure"));
        Settle();
    }
    template <class E>
    void Reject(const E& error) const {
        Reject(std::make_exception_ptr(error));
    }

    bool IsPending() const { return !state_->settled; }

private:
    struct State {
        bool settled = false;
        std::optional<Value> value;
        std::exception_ptr error;
        std::vector<std::function<void(const State&)>> listeners;
    };

    void Listen(std::function<void(const State&)> listener) const {
        if (state_->settled) listener(*state_);
        else state_->listeners.push_back(std::move(listener));
    }

    void Settle() const {
        state_->settled = true;
        auto listeners = std::move(state_->listeners);
        state_->listeners.clear();
        for (auto& listener : listeners) listener(*state_);
    }

    std::shared_ptr<State> state_;
};

}  // namespace firebase
