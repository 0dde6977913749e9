#include "game/player/LoginController.h"

#include <cmath>
#include <optional>
#include <random>
#include <variant>

#include "engine/core/NumberFormat.h"
#include "game/menu/MenuController.h"
#include "game/menu/SeasonPassManager.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/NetworkUtils.h"
#include "game/shared/LoadingScreen.h"
#include "packages/calendar/Calendar.h"

namespace game {

using namespace engine;

namespace {

std::string Uid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }
float Cash() { return Global::zarvoUser ? Global::zarvoUser->ZarvoCoin : 0.f; }
std::string Username() { return Global::user ? Global::user->Username : std::string(); }

void SetInfo() {
    if (MenuController::instance && MenuController::instance->menuUIController)
        MenuController::instance->menuUIController->SetInfo(Username(), Global::coins, Cash());
}

void CheckSeason() {
    if (MenuController::instance && MenuController::instance->seasonPassManager)
        MenuController::instance->seasonPassManager->CheckSeasonpass();
}

std::string Unquoted(std::string s) {
    while (!s.empty() && s.front() == '"') s.erase(s.begin());
    while (!s.empty() && s.back() == '"') s.pop_back();
    return s;
}

void LogError(const firebase::RequestException& e) { Debug::LogError(e.what()); }

}  // namespace

void LoginController::TryUpdate() {
    if (LoadingScreen::instance) LoadingScreen::instance->Show("");
    if (featureTest) {
        SceneManager::LoadScene("FeatureTest");
        return;
    }
    DataManager* cache = DataManager::self;
    BackendController* backend = BackendController::instance;
    if (backend) backend->ReleasePendingUsername();
    if (Global::user) {
        if (LoadingScreen::instance) LoadingScreen::instance->Hide();
        SetInfo();
        Global::seasonPassExpireDate = kLaterStartSeasonDate;
        SeasonDateStep();
        return;
    }
    if (cache && cache->HasDataStat()) {
        Global::statistics = cache->GetStat();
        RetrieveUserData();
        return;
    }
    if (!backend) return;
    const std::string uid = Uid();
    Ref<LoginController> self = this;
    backend->ValidateUser(uid).OnSuccess([self, uid](bool exists) {
        if (!self || !BackendController::instance) return;
        BackendController* b = BackendController::instance;
        if (!exists) {
            Debug::Log("Send To Training");
            SceneManager::LoadScene("Tutorial");
            return;
        }
        b->ValidatePath("users/" + uid + "/statistics").OnSuccess([uid](bool has) {
            BackendController* gb = BackendController::instance;
            if (!gb) return;
            if (has) {
                gb->GetStatistics(uid).OnSuccess([uid](const std::string& text) {
                    if (Uid() != uid) return;
                    auto read = ReadStatistics(text);
                    if (!read) {
                        Debug::LogError("statistics do not read: " + text.substr(0, 200));
                        return;
                    }
                    Global::statistics = *read;
                    if (DataManager::self) DataManager::self->SaveStat(*Global::statistics);
                    // The profile's read runs beside this one and may have shown the strip already.
                    if (Global::user) SetInfo();
                });
                return;
            }
            if (!Global::statistics) Global::statistics = Statistics{};
            StartAfresh(*Global::statistics);
            gb->StoreStatistics(uid, *Global::statistics);
        });
        b->ValidatePath("users/" + uid + "/info/GeoData").OnSuccess([self, uid](bool has) {
            if (has) {
                if (self) self->RetrieveUserData();
                return;
            }
            NetworkUtils::GetGeoInfo(
                [self, uid](const IpData& ip) {
                    if (!BackendController::instance) return;
                    BackendController::instance->StoreGeoData(ip, uid).OnSuccess([self] {
                        if (self) self->RetrieveUserData();
                    });
                },
                // Without a location the profile is read as it is.
                [self] {
                    if (self) self->RetrieveUserData();
                });
        });
    });
}

void LoginController::RetrieveUserData() {
    DataManager* cache = DataManager::self;
    BackendController* backend = BackendController::instance;
    Ref<LoginController> self = this;
    auto rest = [self] {
        if (!self) return;
        self->GetTerminal();
        self->LoadCoins();
        self->LoadBuses();
        self->LoadProps();
        Global::seasonPassExpireDate = kFirstStartSeasonDate;
        self->SeasonDateStep();
        self->LoadTickets();
        // Never cached on the device, so read at every first start or the player's wheels,
        // headlights, windshields, fuel tanks and paints would be gone; asked last, behind
        // what the menu waits for.
        self->GetWheels();
        self->GetHeadLights();
        self->GetWindShields();
        self->GetFuels();
        self->GetPaints();
    };
    // A player without a named profile (its making was cut short) has not finished the
    // licence card: back to it, rather than a menu with no name.
    auto toCard = [] {
        Debug::LogWarning("the profile has no user name: back to the licence card");
        Global::user.reset();
        SceneManager::LoadScene("Tutorial");
    };
    if (cache && cache->HasDataUser()) {
        Global::user = cache->GetUserData();
        if (Global::user->Username.empty()) return toCard();
        rest();
        return;
    }
    if (!backend) return;
    const std::string uid = Uid();
    try {
        backend->GetUserData(Global::zarvoUser)
            .OnSuccess([rest, toCard, uid](const std::string& text) {
                if (Uid() != uid) return;
                if (text == "null") return toCard();
                try {
                    Global::user = JsonUtility::FromJson<UserData>(text);
                } catch (const std::exception& e) {
                    Debug::LogError(std::string("the profile does not read: ") + e.what());
                    return;
                }
                if (Global::user->Username.empty()) return toCard();
                if (DataManager::self) DataManager::self->SaveUserData();
                rest();
            })
            .OnError(LogError);
    } catch (const std::exception& e) {
        Debug::LogError(e.what());
    }
}

void LoginController::GetTerminal() {
    if (!Global::ownedTerminals.empty()) {
        if (LoadingScreen::instance) LoadingScreen::instance->Hide();
        return;
    }
    if (!terminalData) return;
    for (const Terminal& t : terminalData->terminals)
        if (!t.isExclusive) Global::AddTerminal(TerminalRouteObject{t.terminalId, t.terminalId});
}

void LoginController::LoadCoins() {
    DataManager* cache = DataManager::self;
    if (cache && cache->HasDataCoin()) {
        Global::coins = cache->GetCoin();
        SetInfo();
        return;
    }
    if (!BackendController::instance) return;
    const std::string uid = Uid();
    BackendController::instance->GetCoins(uid)
        .OnSuccess([uid](const firebase::Value& v) {
            if (Uid() != uid) return;
            // Anything but a number is a failed read: it never becomes the balance.
            auto coins = firebase::ValueAsNumber(v);
            if (!coins) {
                Debug::LogError("the coins read back as no number");
                return SetInfo();  // the strip shows the balance held
            }
            Global::coins = static_cast<float>(*coins);
            if (DataManager::self) DataManager::self->SaveCoin(Global::coins);
            SetInfo();
        })
        .OnError([](const firebase::RequestException& e) {
            LogError(e);
            SetInfo();
        });
}

void LoginController::LoadBuses() {
    DataManager* cache = DataManager::self;
    if (cache && cache->HasDataBus()) {
        cache->LoadBus();
        return;
    }
    if (!BackendController::instance) return;
    GlobalData::customSkins.clear();
    const std::string uid = Uid();
    BackendController::instance->GetBuses(uid, false).OnSuccess([uid](const firebase::KeyedTable<OwnBus>& normal) {
        if (Uid() != uid) return;
        for (const auto& [key, bus] : normal) Global::AddBus(bus);
        if (!BackendController::instance) return;
        BackendController::instance->GetBuses(uid, true)
            .OnSuccess([uid](const firebase::KeyedTable<OwnBus>& premium) {
                if (Uid() != uid) return;
                for (const auto& [key, bus] : premium) Global::AddPremiumBus(bus);
                if (DataManager::self) DataManager::self->SaveBus();
            })
            .OnError([uid](const firebase::RequestException&) {
                if (Uid() == uid && DataManager::self) DataManager::self->SaveBus();
            });
    });
}

void LoginController::LoadProps() {
    struct Kind {
        const char* category;
        std::vector<Props>* list;
        bool (DataManager::*has)();
        void (DataManager::*load)();
        void (DataManager::*save)();
    };
    const Kind kinds[] = {
        {"steering", &Global::ownedSteering, &DataManager::HasDataSteering, &DataManager::LoadDataSteering,
         &DataManager::SaveSteeringData},
        {"horn", &Global::ownedHorns, &DataManager::HasDataHorn, &DataManager::LoadDataHorn, &DataManager::SaveHornData},
        {"charm", &Global::ownedCharms, &DataManager::HasDataCharm, &DataManager::LoadDataCharm,
         &DataManager::SaveCharmData},
        {"bumper", &Global::ownedBumpers, &DataManager::HasDataBumper, &DataManager::LoadDataBumper,
         &DataManager::SaveBumperData},
    };
    for (const Kind& k : kinds) {
        DataManager* cache = DataManager::self;
        if (cache && (cache->*k.has)()) {
            (cache->*k.load)();
            continue;
        }
        if (!k.list->empty() || !BackendController::instance) continue;
        auto list = k.list;
        auto save = k.save;
        const std::string uid = Uid();
        BackendController::instance->GetProps(uid, k.category)
            .OnSuccess([list, save, uid](const firebase::KeyedTable<Props>& items) {
                if (Uid() != uid) return;
                for (const auto& [key, item] : items) Global::AddItem(item, *list);
                if (DataManager::self) (DataManager::self.get()->*save)();
            });
    }
}

void LoginController::ReadProps(const std::string& category, std::vector<Props>& list) {
    if (!BackendController::instance) return;
    std::vector<Props>* into = &list;
    BackendController::instance->GetProps(Uid(), category).OnSuccess([into](const firebase::KeyedTable<Props>& items) {
        for (const auto& [key, item] : items) Global::AddItem(item, *into);
    });
}

void LoginController::GetWheels() { ReadProps("wheel", Global::ownedWheels); }
void LoginController::GetHeadLights() { ReadProps("headlight", Global::ownedLights); }
void LoginController::GetWindShields() { ReadProps("windshield", Global::ownedShield); }
void LoginController::GetFuels() { ReadProps("fuel", Global::ownedFuels); }
void LoginController::GetPaints() { ReadProps("paint", Global::ownedPaints); }

void LoginController::LoadTickets() {
    DataManager* cache = DataManager::self;
    if (cache && cache->HasDataTicket()) {
        Global::multiplayerTicket = cache->GetMultiplayerTicket();
        return;
    }
    if (!BackendController::instance) return;
    const std::string uid = Uid();
    BackendController::instance->GetMultiplayerTicket(uid)
        .OnSuccess([uid](const firebase::Value& v) {
            if (Uid() != uid) return;
            // A player who never had a ticket has no node: that is none, not a failed read.
            auto tickets = std::holds_alternative<std::monostate>(v) ? std::optional<double>(0.0) : firebase::ValueAsNumber(v);
            if (!tickets) return Debug::LogError("the tickets read back as no number");
            Global::multiplayerTicket = static_cast<int>(std::trunc(*tickets));
            if (DataManager::self) DataManager::self->SaveMultiplayerTicket(Global::multiplayerTicket);
        })
        .OnError(LogError);
}

void LoginController::SeasonDateStep() {
    DataManager* cache = DataManager::self;
    if (cache && cache->HasDataSeasonExpireDate()) {
        Global::seasonPassExpireDate = cache->GetSeasonExpitreDate();
        CheckSeason();
        return;
    }
    if (!BackendController::instance) {
        CheckSeason();
        return;
    }
    BackendController::instance->GetSeasonPassExpireDate()
        .OnSuccess([](const std::string& text) {
            std::string date = text == "null" ? std::string() : Unquoted(text);
            if (!date.empty()) {
                Global::seasonPassExpireDate = date;
                if (DataManager::self) DataManager::self->SaveSeasonExpireDate(date);
            }
            CheckSeason();
        })
        // A failed read decides nothing: the placeholder date would end the season.
        .OnError([](const firebase::RequestException& e) {
            Debug::LogError(std::string("season end date: ") + e.what());
            if (MenuController::instance && MenuController::instance->seasonPassManager)
                MenuController::instance->seasonPassManager->SeasonDateUnknown();
        });
}

void LoginController::LoadScene(const std::string& sceneID) { SceneManager::LoadScene(sceneID); }

std::string LoginController::GenerateLicense() {
    static std::mt19937 rng{std::random_device{}()};
    auto now = calendar::Calendar::LocalNow();
    auto part = [&](const char* pattern) { return calendar::Calendar::Format(now, pattern); };
    std::string license = NumberFormat::Composite("{0}{1} {2}{3} {4}{5}", part("dd"), part("MM"), part("HH"), part("mm"),
                                                  part("ss"), std::uniform_int_distribution<int>(0, 99)(rng));
    Debug::Log(license);
    return license;
}

}  // namespace game
