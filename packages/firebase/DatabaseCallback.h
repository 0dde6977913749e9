#pragma once
// What a database operation hands back: the caller attaches success and failure actions, each
// side run in the order added. The object shares its state with the request in flight, so it
// may be dropped right away; a result nobody listens to is dropped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Debug.h"
#include "packages/firebase/RequestException.h"

namespace firebase {

template <class... R>
class DatabaseCallback {
public:
    using SuccessAction = std::function<void(const R&...)>;
    using ErrorAction = std::function<void(const RequestException&)>;

    DatabaseCallback() : state_(std::make_shared<State>()) {}

    // An action added after the request finished runs at once.
    DatabaseCallback& OnSuccess(SuccessAction action) {
        if (state_->result) Run(action, *state_->result);
        else if (!state_->failure) state_->success.push_back(std::move(action));
        return *this;
    }
    DatabaseCallback& OnError(ErrorAction action) {
        if (state_->failure) Run(action, *state_->failure);
        else if (!state_->result) state_->error.push_back(std::move(action));
        return *this;
    }

    // Settled by the client (or a test double) once; later calls are ignored.
    void Succeed(R... result) const {
        if (isDone()) return;
        state_->result.emplace(std::move(result)...);
        auto actions = std::move(state_->success);
        state_->success.clear();
        state_->error.clear();
        for (auto& action : actions) Run(action, *state_->result);
    }
    void Fail(RequestException failure) const {
        if (isDone()) return;
        state_->failure.emplace(std::move(failure));
        auto actions = std::move(state_->error);
        state_->success.clear();
        state_->error.clear();
        for (auto& action : actions) Run(action, *state_->failure);
    }

    bool isDone() const { return state_->result.has_value() || state_->failure.has_value(); }

private:
    struct State {
        std::vector<SuccessAction> success;
        std::vector<ErrorAction> error;
        std::optional<std::tuple<R...>> result;
        std::optional<RequestException> failure;
    };

    // One failing action must not keep the others from running.
    template <class Action, class Arg>
    static void Run(const Action& action, const Arg& arg) {
        try {
            if constexpr (std::is_same_v<Arg, RequestException>) action(arg);
            else std::apply(action, arg);
        } catch (const std::exception& e) {
            engine::Debug::LogError(std::string("database callback failed: ") + e.what());
        } catch (...) {
            engine::Debug::LogError("database callback failed");
        }
    }

    std::shared_ptr<State> state_;
};

// A node's parsed value: none (absent), a 64-bit integer, a double, a text, a bool. A node
// holding an object or an array arrives as its raw JSON text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string, bool>;

template <class T>
using KeyedTable = std::map<std::string, T>;

// A read value as the game uses it: a number (a number text counts, none or other text is 0),
// cut toward zero for a whole number, and as text (none is the empty text, numbers as written).
double ValueToDouble(const Value& value);
std::int64_t ValueToWhole(const Value& value);
std::string ValueToText(const Value& value);
// The value when it is a number (or a number text) and finite; none for anything else: an
// absent node, a bool, other text, an object or an array.
std::optional<double> ValueAsNumber(const Value& value);

using NoValueCallback = DatabaseCallback<>;

// Settles once every one of parts has: succeeds when all succeeded, else fails with the first
// failure among them (in the order given). No part settling early is taken for the whole.
inline NoValueCallback WhenAll(const std::vector<NoValueCallback>& parts) {
    NoValueCallback all;
    if (parts.empty()) {
        all.Succeed();
        return all;
    }
    struct Tally {
        std::size_t left;
        std::vector<std::optional<RequestException>> failures;
    };
    auto tally = std::make_shared<Tally>(Tally{parts.size(), std::vector<std::optional<RequestException>>(parts.size())});
    const auto settleOne = [all, tally] {
        if (--tally->left > 0) return;
        for (auto& failure : tally->failures)
            if (failure) return all.Fail(*failure);
        all.Succeed();
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        NoValueCallback part = parts[i];
        part.OnSuccess(settleOne).OnError([tally, i, settleOne](const RequestException& e) {
            tally->failures[i] = e;
            settleOne();
        });
    }
    return all;
}
using TextCallback = DatabaseCallback<std::string>;
using ValueCallback = DatabaseCallback<Value>;
using FlagCallback = DatabaseCallback<bool>;
template <class T>
using TableCallback = DatabaseCallback<KeyedTable<T>>;

}  // namespace firebase
