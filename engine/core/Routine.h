#pragma once
// Frame-stepped routines as C++20 coroutines. A routine belongs to a component (or to the
// persistent runner) and ends with it; it suspends on one of the waits below.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class AsyncOperation;

enum class WaitKind { None, NextFrame, EndOfFrame, FixedUpdate, Seconds, SecondsRealtime, Until, Child };

struct WaitSpec {
    WaitKind kind = WaitKind::None;
    double until = 0;                  // target game or real time for the timed waits
    std::function<bool()> predicate;   // Until; also a child routine's "finished" test
    long long frame = 0;               // frame (or end-of-frame point) at which the wait began
};

// Shared between a running routine and whoever waits for it.
struct RoutineState {
    bool done = false;
    bool stopped = false;
};

class Routine {
public:
    struct promise_type {
        WaitSpec wait;
        class MonoBehaviour* owner = nullptr;  // set when scheduled; a child routine shares it
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(h_, {}); }
    bool Valid() const { return static_cast<bool>(h_); }

    // co_await of a routine runs it as a child and resumes when it has finished.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    void Reset() { if (h_) { h_.destroy(); h_ = {}; } }
    Handle h_;
};

// What StartCoroutine hands back: lets the owner stop one routine.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsDone() const { return !state_ || state_->done; }
    const std::shared_ptr<RoutineState>& State() const { return state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

struct WaitForNextFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitForEndOfFrame : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
struct WaitForFixedUpdate : WaitBase {
    void await_suspend(Routine::Handle h) const;
};
// Scaled game time: frozen while Time::timeScale is 0.
struct WaitForSeconds : WaitBase {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) const;
};
// Real time: runs on while the game is paused.
struct WaitForSecondsRealtime : WaitBase {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) const;
};
// GCC 12 destroys a lambda temporary written inside a co_await expression twice. A predicate
// that owns something (captures a shared_ptr or a string by value) must therefore be named
// first: `auto ready = [req] { return req->isDone; }; co_await WaitUntil(ready);`. Predicates
// that capture by reference or raw pointer may be written in place. The constructors below turn
// the dangerous form into a compile error.
template <class F>
inline constexpr bool kSafeInCoAwait =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;

template <class F>
concept PredicateFunctor =
    !std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>> && std::is_invocable_r_v<bool, F&>;

// Checked once a frame after Update.
struct WaitUntil : WaitBase {
    template <PredicateFunctor F>
    explicit WaitUntil(F&& p) : predicate(std::forward<F>(p)) {
        static_assert(kSafeInCoAwait<F>, "name a predicate that owns captures before co_await (see above)");
    }
    explicit WaitUntil(const std::function<bool()>& p) : predicate(p) {}
    WaitUntil(std::function<bool()>&&) = delete;
    std::function<bool()> predicate;
    void await_suspend(Routine::Handle h) const;
};
struct WaitWhile : WaitBase {
    template <PredicateFunctor F>
    explicit WaitWhile(F&& p) : predicate(std::forward<F>(p)) {
        static_assert(kSafeInCoAwait<F>, "name a predicate that owns captures before co_await (see above)");
    }
    explicit WaitWhile(const std::function<bool()>& p) : predicate(p) {}
    WaitWhile(std::function<bool()>&&) = delete;
    std::function<bool()> predicate;
    void await_suspend(Routine::Handle h) const;
};

}  // namespace engine
