#include "game/player/signin/SignInScriptCommands.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/net/WebRequest.h"
#include "game/GameSettings.h"
#include "game/headless/InputScript.h"
#include "game/player/signin/Config.h"
#include "packages/firebase/Url.h"
#include "packages/signin/SignInScript.h"

namespace game {

namespace {

// provider google|facebook|apple done IDENTITY|cancel|fail
InputScript::Step Provider(const ScriptCommand& cmd, InputScript&) {
    auto usage = [&] { return ScriptError("line " + std::to_string(cmd.line) + ": usage: provider google|facebook|apple done IDENTITY|cancel|fail"); };
    if (cmd.args.size() < 2) throw usage();
    const std::string& provider = cmd.args[0];
    if (provider != "google" && provider != "facebook" && provider != "apple") throw usage();
    signin::Scripted scripted;
    if (cmd.args[1] == "done" && cmd.args.size() == 3) {
        scripted.outcome = signin::Outcome::Done;
        scripted.identity = cmd.args[2];
    } else if (cmd.args[1] == "cancel" && cmd.args.size() == 2) {
        scripted.outcome = signin::Outcome::Cancel;
    } else if (cmd.args[1] == "fail" && cmd.args.size() == 2) {
        scripted.outcome = signin::Outcome::Fail;
        scripted.message = "the provider refused the sign-in";
    } else {
        throw usage();
    }
    return [provider, scripted] {
        signin::SignInScript::Set(provider, scripted);
        return StepStatus::Done();
    };
}

// follow-mail EMAIL: the newest link mailed to EMAIL, opened as the player's browser would. The
// game does not wait for its mail request, so the inbox is looked at again until a mail is there.
InputScript::Step FollowMail(const ScriptCommand& cmd, InputScript& script) {
    if (cmd.args.size() != 1) throw ScriptError("line " + std::to_string(cmd.line) + ": usage: follow-mail EMAIL");
    std::string email = cmd.args[0];
    constexpr double kInboxPatience = 10;  // seconds of real time
    struct State {
        std::shared_ptr<engine::WebRequest> outbox, link;
        double start = -1;
        double lastLook = 0;
    };
    auto state = std::make_shared<State>();
    std::ostream* out = &script.out();
    return [email, state, out]() -> StepStatus {
        if (state->start < 0) state->start = InputScript::RealNow();
        if (!state->outbox) {
            std::string credential = GameSettings::GetString("adminCredential", "");
            if (credential.empty()) return StepStatus::Failed("the outbox needs the setting adminCredential");
            std::string url = firebase::Url::WithQuery(Config::FromSettings().identityToolkitUrl + "/admin/outbox",
                                                       {{"auth", credential}, {"email", email}});
            state->lastLook = InputScript::RealNow();
            state->outbox = engine::WebRequest::Get(url);
            state->outbox->timeout = 10;
            state->outbox->SendWebRequest();
        }
        if (!state->outbox->isDone) return StepStatus::Running();
        if (!state->link) {
            if (state->outbox->result != engine::WebRequest::Result::Success)
                return StepStatus::Failed("the outbox did not answer (HTTP " + std::to_string(state->outbox->responseCode) + ")");
            auto mails = engine::Json::parse(state->outbox->downloadHandler.text, nullptr, false);
            if (!mails.is_array() || mails.empty() || !mails.back().contains("oobLink")) {
                const double now = InputScript::RealNow();
                if (now - state->start > kInboxPatience) return StepStatus::Failed("no mail was sent to " + email);
                if (now - state->lastLook >= 0.2) state->outbox.reset();  // look again
                return StepStatus::Running();
            }
            std::string link = mails.back()["oobLink"].get<std::string>();
            *out << "(mail to " << email << ": " << mails.back().value("requestType", "") << ")\n";
            state->link = engine::WebRequest::Get(link);
            state->link->timeout = 10;
            state->link->SendWebRequest();
        }
        if (!state->link->isDone) return StepStatus::Running();
        if (state->link->result != engine::WebRequest::Result::Success)
            return StepStatus::Failed("the mailed link answered HTTP " + std::to_string(state->link->responseCode));
        return StepStatus::Done();
    };
}

}  // namespace

void RegisterSignInScriptCommands() {
    InputScript::Register("provider", "provider google|facebook|apple done IDENTITY|cancel|fail",
                          "how the next sign-ins with that provider end", Provider);
    InputScript::Register("follow-mail", "follow-mail EMAIL",
                          "opens the newest link mailed to EMAIL (citybus-cloud's outbox)", FollowMail);
}

}  // namespace game
