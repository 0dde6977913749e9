#include "game/player/UsernameUpdater.h"

#include "game/menu/MenuController.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/NameRules.h"

namespace game {

using namespace engine;

namespace {

void Show(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

MenuUIController* Strip() {
    return MenuController::instance ? MenuController::instance->menuUIController.get() : nullptr;
}

}  // namespace

void UsernameUpdater::ShowAnswer(bool free) {
    Show(checking, false);
    Show(avaliable, free);
    Show(notAvaliable, !free);
    if (btn) btn->interactable = free;
}

void UsernameUpdater::CheckUsername(const std::string& username) {
    StopCoroutine(check_);
    check_ = StartCoroutine(Check(username));
}

Routine UsernameUpdater::Check(std::string username) {
    t = time;
    Show(avaliable, false);
    Show(notAvaliable, false);
    Show(checking, true);
    if (btn) btn->interactable = false;
    while (t > 0) {
        t -= 1;
        co_await WaitForSeconds(1.f);
    }
    auto name = NameRules::Claimable(username);
    if (!name || !BackendController::instance) {
        ShowAnswer(false);
        co_return;
    }
    Ref<UsernameUpdater> self = this;
    BackendController::instance->ValidateUsername(*name).OnSuccess([self](bool taken) {
        if (self) self->ShowAnswer(!taken);
    });
}

void UsernameUpdater::Btn_ChangeUsername() {
    if (changing_ || Global::coins < kPrice || !newUsernameField || !BackendController::instance) return;
    auto name = NameRules::Claimable(newUsernameField->text());
    if (!name) {
        if (!newUsernameField->text().empty()) ShowAnswer(false);
        return;
    }
    if (!Global::zarvoUser) return;
    changing_ = true;
    std::string uid = Global::zarvoUser->UID;
    std::string old = Global::user ? Global::user->Username : std::string();
    Ref<UsernameUpdater> self = this;
    auto done = [self] {
        if (self) self->changing_ = false;
    };
    BackendController::instance->ValidateUsername(*name)
        .OnSuccess([self, uid, old, name = *name, done](bool taken) {
            if (self) self->ShowAnswer(!taken);
            if (taken || !BackendController::instance) return done();
            // The coins may have gone while the name was checked.
            if (Global::coins < kPrice) return done();
            // Owed from before the claim: a run that ends part way is paid for at the next start.
            BackendController::OweForUsernameChange(uid, static_cast<float>(kPrice));
            BackendController::instance->StoreUsername(uid, name, old)
                .OnSuccess([self, uid, name, done] {
                    if (!Global::user) Global::user = UserData{};
                    Global::user->Username = name;
                    if (auto* strip = Strip()) strip->SetInfo(name);
                    if (self) {
                        self->OnComplete.Invoke();
                        self->OnCompleteString.Invoke(name);
                    }
                    // Checked again as they are taken, and taken from the stored balance, not
                    // from the device's copy: a balance never goes below nothing.
                    if (Global::coins >= kPrice) {
                        if (BackendController::instance)
                            BackendController::instance->TakeUsernameChangePrice(uid).OnSuccess([] {
                                if (auto* strip = Strip()) strip->SetCoins(Global::coins);
                            });
                        else
                            Global::coins -= kPrice;
                    } else {
                        BackendController::ForgetUsernameChangePrice();
                        Debug::LogError("username change: the balance no longer covers its price; nothing is taken");
                    }
                    if (auto* strip = Strip()) strip->SetCoins(Global::coins);
                    done();
                })
                .OnError([done](const firebase::RequestException& e) {
                    Debug::LogError(std::string("username change: ") + e.what());
                    done();
                });
        })
        .OnError([done](const firebase::RequestException&) { done(); });
}

void UsernameUpdater::OnDestroy() { StopAllCoroutines(); }

}  // namespace game
