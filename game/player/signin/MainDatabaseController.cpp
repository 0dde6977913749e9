#include "game/player/signin/MainDatabaseController.h"

#include <cmath>

#include "game/player/Global.h"

namespace game {

using namespace engine;

namespace {

// The whole part of a stored balance ("12.75" -> 12); none when the text is no number.
std::optional<float> WholeBalance(const std::string& text) {
    std::string head = text.substr(0, text.find('.'));
    try {
        size_t used = 0;
        long long v = std::stoll(head, &used);
        if (used != head.size()) return std::nullopt;
        return static_cast<float>(v);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

}  // namespace

void MainDatabaseController::Awake() { api = std::make_unique<APIHelper>(config); }

void MainDatabaseController::UpdateUser(std::function<void()> ac) {
    if (!Global::zarvoUser) return;
    api->PutData("user/" + Uid(), "ZarvoCoin", Json(Global::zarvoUser->ZarvoCoin), SecureStore::Get("idToken"),
                 std::move(ac));
}

void MainDatabaseController::GetCoins(std::function<void()> ac, std::function<void()> failed) {
    auto fail = [failed] {
        if (failed) failed();
    };
    api->GetData("user/" + Uid(), "ZarvoCoin", SecureStore::Get("idToken"), [ac, fail](const std::string& text) {
        auto balance = WholeBalance(text);
        if (!balance) {
            Debug::LogError("the stored cash balance is no number");
            return fail();
        }
        if (Global::zarvoUser) Global::zarvoUser->ZarvoCoin = *balance;
        if (ac) ac();
    }, fail);
}

void MainDatabaseController::ChangeCoins(float delta, std::function<void()> ac, std::function<void()> failed) {
    if (!api) {
        if (failed) failed();
        return;
    }
    APIHelper helper = *api;
    std::string uid = Uid();
    auto fail = [failed] {
        if (failed) failed();
    };
    api->GetData("user/" + uid, "ZarvoCoin", SecureStore::Get("idToken"), [helper, uid, delta, ac, fail](const std::string& text) {
        // An account without a stored balance starts from 0.
        float stored = text == "null" ? 0.f : WholeBalance(text).value_or(NAN);
        if (std::isnan(stored)) {
            Debug::LogError("the stored cash balance is no number");
            return fail();
        }
        if (Global::zarvoUser) Global::zarvoUser->ZarvoCoin = stored;
        if (delta < 0 && stored + delta < 0) {
            Debug::Log("the stored cash balance is too small for this spend");
            return fail();
        }
        float next = stored + delta;
        helper.PutData("user/" + uid, "ZarvoCoin", Json(next), SecureStore::Get("idToken"), [next, ac] {
            if (Global::zarvoUser) Global::zarvoUser->ZarvoCoin = next;
            if (ac) ac();
        }, fail);
    }, fail);
}

}  // namespace game
