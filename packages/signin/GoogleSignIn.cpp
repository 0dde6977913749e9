#include "packages/signin/GoogleSignIn.h"

#include <thread>

#include "packages/signin/SignInScript.h"

namespace signin {

namespace {

// The SDK's own worker: the task ends off the main thread.
void CompleteElsewhere(std::shared_ptr<Task<GoogleSignInUser>> task, TaskStatus status, GoogleSignInUser user,
                       std::string message) {
    std::thread([task, status, user, message] { task->Complete(status, user, message); }).detach();
}

}  // namespace

GoogleSignIn& GoogleSignIn::DefaultInstance() {
    static GoogleSignIn instance;
    return instance;
}

std::shared_ptr<Task<GoogleSignInUser>> GoogleSignIn::SignIn() {
    auto task = std::make_shared<Task<GoogleSignInUser>>();
    if (!Configuration || !Configuration->RequestIdToken || Configuration->WebClientId.empty()) {
        CompleteElsewhere(task, TaskStatus::Faulted, {}, "DEVELOPER_ERROR: no ID token was requested");
        return task;
    }
    Scripted s = SignInScript::Get("google");
    if (s.outcome == Outcome::Cancel) {
        CompleteElsewhere(task, TaskStatus::Canceled, {}, "Cancelled");
    } else if (s.outcome == Outcome::Fail) {
        CompleteElsewhere(task, TaskStatus::Faulted, {}, s.message);
    } else {
        SignInScript::FetchToken("google.com", s.identity, [task](std::optional<std::string> token, std::string error) {
            if (token) CompleteElsewhere(task, TaskStatus::RanToCompletion, GoogleSignInUser{*token}, {});
            else CompleteElsewhere(task, TaskStatus::Faulted, {}, error);
        });
    }
    return task;
}

}  // namespace signin
