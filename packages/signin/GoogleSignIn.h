#pragma once
// Stand-in of the Google sign-in SDK. As the real one does, it finishes its sign-in task on a
// thread of its own: a continuation must bring itself to the main thread before it touches the
// game.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace signin {

struct GoogleSignInConfiguration {
    bool RequestIdToken = false;
    std::string WebClientId;
    bool RequestAuthCode = false;
    std::vector<std::string> AdditionalScopes;
};

struct GoogleSignInUser {
    std::string IdToken;
};

enum class TaskStatus { Running, Canceled, Faulted, RanToCompletion };

template <class T>
class Task {
public:
    using Continuation = std::function<void(const Task&)>;

    TaskStatus Status() const {
        std::lock_guard lock(mutex_);
        return status_;
    }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    const std::string& ExceptionMessage() const { return message_; }
    const T& Result() const { return result_; }

    // Runs on the thread that completes the task (at once when it has completed).
    void ContinueWith(Continuation c) {
        std::unique_lock lock(mutex_);
        if (status_ == TaskStatus::Running) {
            continuations_.push_back(std::move(c));
            return;
        }
        lock.unlock();
        c(*this);
    }

    void Complete(TaskStatus status, T result = {}, std::string message = {}) {
        std::vector<Continuation> run;
        {
            std::lock_guard lock(mutex_);
            if (status_ != TaskStatus::Running) return;
            status_ = status;
            result_ = std::move(result);
            message_ = std::move(message);
            run.swap(continuations_);
        }
        for (auto& c : run) c(*this);
    }

private:
    mutable std::mutex mutex_;
    TaskStatus status_ = TaskStatus::Running;
    T result_{};
    std::string message_;
    std::vector<Continuation> continuations_;
};

class GoogleSignIn {
public:
    // None until the game configures the SDK.
    static inline std::optional<GoogleSignInConfiguration> Configuration;
    static GoogleSignIn& DefaultInstance();

    // Completed on another thread: with the user's ID token, cancelled, or faulted with a
    // message. Without a configuration that asks for an ID token with a client id it faults.
    std::shared_ptr<Task<GoogleSignInUser>> SignIn();
};

}  // namespace signin
