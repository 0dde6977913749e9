#include "game/player/DataManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/NumberFormat.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Utf8.h"
#include "game/GameSettings.h"
#include "game/menu/MenuController.h"
#include "game/menu/SeasonalEventsManager.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"

namespace game {

namespace {

const std::string kValidateNumberPref = "_validateNumber";

bool IsValidKey(const std::string& key) {
    return key.size() == 6 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

void AddAllItems(const DataManager::PropsDataCache& cache, std::vector<Props>& list) {
    for (const Props& p : cache.item) Global::AddItem(p, list);
}

}  // namespace

const std::vector<std::string>& DataManager::AllFileNames() {
    static const std::vector<std::string> names = {
        kValidateFile, kUserFile,   kStatFile,  kCoinFile,  kTicketFile,           kBusFile,     kSteeringFile,
        kHornFile,     kCharmFile,  kBumperFile, kSeasonExpireDateFile, kPremiumFile, kSeasonPassFile,
        kSeasonalEventFile};
    return names;
}

std::string DataManager::ScrambleKey() {
    std::string key = GameSettings::GetString("cacheScrambleKey", kDefaultScrambleKey);
    if (IsValidKey(key)) return key;
    engine::Debug::LogWarning("cacheScrambleKey must be six ASCII letters; using the built-in one");
    return kDefaultScrambleKey;
}

void DataManager::Awake() {
    if (!self) {
        self = this;
    } else {
        engine::Object::Destroy(gameObject());
    }
    engine::Object::DontDestroyOnLoad(gameObject());
    key_ = ScrambleKey();
    ResetBool();
    if (ValidateData())
        LoadData();
    else
        DeleteData();
}

void DataManager::OnApplicationPause(bool) { GlobalData::news.reset(); }

void DataManager::OnApplicationQuit() { GlobalData::news.reset(); }

std::string DataManager::FilePath(const std::string& key) {
    return engine::Application::persistentDataPath() + "/GameFiles/" + key + ".uwu";
}

bool DataManager::PathExist(const std::string& key) const { return std::filesystem::exists(FilePath(key)); }

std::string DataManager::EncryptDecrypt(const std::string& text) const {
    // Strict: a corrupted file must fail here rather than turn into replacement characters.
    std::u16string units = engine::utf8::ToUtf16(text);
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(units[i] ^ static_cast<char16_t>(key_[i % key_.size()]));
    return engine::utf8::FromUtf16(units);
}

template <class T>
void DataManager::Save(const std::string& key, const T& record) {
    engine::Json j = record;
    // Replacing bad UTF-8 keeps a stray byte in a player's text from costing the whole file.
    std::string text = j.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
    if (!engine::WriteFileAtomic(FilePath(key), EncryptDecrypt(text)))
        engine::Debug::LogWarning("Could not write cache file " + key);
}

template <class T>
std::optional<T> DataManager::Load(const std::string& key) {
    std::string raw;
    if (!engine::ReadFile(FilePath(key), raw)) return std::nullopt;
    try {
        return engine::JsonUtility::FromJson<T>(EncryptDecrypt(raw));
    } catch (const std::exception&) {
        engine::Debug::LogError("saved data was changed outside the game. Quiting game");
        DeleteData();
        engine::Application::Quit();
        return std::nullopt;
    }
}

template <class T>
bool DataManager::HasData(const std::string& key) {
    return PathExist(key) && Load<T>(key).has_value();
}

std::string DataManager::DrawValidateNumber() {
    // A number equal to the previous one would let a copied-back old cache pass.
    std::uniform_int_distribution<int> dist(1000, 9998);
    std::string previous = engine::PlayerPrefs::GetString(kValidateNumberPref, "");
    std::string number;
    do {
        number = std::to_string(dist(rng_));
    } while (number == previous);
    return number;
}

bool DataManager::ValidateData() {
    bool valid = false;
    if (auto stored = Load<Validate>(kValidateFile)) {
        validate = *stored;
        if (validate.id == engine::SystemInfo::deviceUniqueIdentifier() &&
            validate.number == engine::PlayerPrefs::GetString(kValidateNumberPref, "")) {
            valid = true;
            std::string number = DrawValidateNumber();
            engine::PlayerPrefs::SetString(kValidateNumberPref, number);
            validate.number = number;
            Save(kValidateFile, validate);
        }
    }
    engine::Debug::Log(std::string("Cached data validate: ") + (valid ? "True" : "False"));
    return valid;
}

void DataManager::SaveValidateData() {
    validate.id = engine::SystemInfo::deviceUniqueIdentifier();
    std::string number = DrawValidateNumber();
    engine::PlayerPrefs::SetString(kValidateNumberPref, number);
    validate.number = number;
    Save(kValidateFile, validate);
}

void DataManager::ClearCopies() {
    userData = {};
    statistics = {};
    coin = {};
    multiplayerTicket = {};
    busData = {};
    steeringData = {};
    hornData = {};
    charmData = {};
    bumperData = {};
    seasonExpireDate = {};
    hasSeasonPass = {};
    seasonPassData = {};
    seasonalEventData = {};
}

void DataManager::DeleteData() {
    for (const std::string& name : AllFileNames()) {
        std::error_code ec;
        std::filesystem::remove(FilePath(name), ec);
    }
    ClearCopies();
    SaveValidateData();
    engine::Debug::Log("Saved cashed data deleted");
}

void DataManager::LoadData() {
    // One read per kind; a file that fails deletes the rest, so later kinds find nothing.
    auto load = [this](const std::string& key, auto& copy) {
        if (!PathExist(key)) return;
        if (auto r = Load<std::decay_t<decltype(copy)>>(key)) copy = std::move(*r);
    };
    load(kUserFile, userData);
    load(kStatFile, statistics);
    load(kCoinFile, coin);
    load(kTicketFile, multiplayerTicket);
    load(kBusFile, busData);
    load(kSteeringFile, steeringData);
    load(kHornFile, hornData);
    load(kCharmFile, charmData);
    load(kBumperFile, bumperData);
    load(kSeasonExpireDateFile, seasonExpireDate);
    load(kPremiumFile, hasSeasonPass);
    load(kSeasonPassFile, seasonPassData);
    load(kSeasonalEventFile, seasonalEventData);
}

void DataManager::SaveUserData() {
    if (!Global::user) {
        engine::Debug::LogWarning("No profile to cache");
        return;
    }
    const UserData& u = *Global::user;
    userData = UserDataCache{u.GeoData,  u.Email,  u.Username,          u.DisplayName, u.LicenseID,  u.Gender,
                             u.DOB,      u.Status, u.DisplayPictureUrl, u.Age,         u.AvatarIndex};
    Save(kUserFile, userData);
}

UserData DataManager::GetUserData() const {
    const UserDataCache& c = userData;
    return UserData{c.GeoData, c.Email,  c.Username,          c.DisplayName, c.LicenseID,  c.Gender,
                    c.DOB,     c.Status, c.DisplayPictureUrl, c.Age,         c.AvatarIndex};
}

void DataManager::SaveStat(const Statistics& stat) {
    statistics = stat;
    Save(kStatFile, statistics);
}

Statistics DataManager::GetStat() const { return statistics; }

void DataManager::SaveCoin(float value) {
    coin.coin = value;
    Save(kCoinFile, coin);
}

float DataManager::GetCoin() const { return coin.coin; }

void DataManager::SaveMultiplayerTicket(int ticket) {
    multiplayerTicket.ticket = ticket;
    Save(kTicketFile, multiplayerTicket);
}

int DataManager::GetMultiplayerTicket() const { return multiplayerTicket.ticket; }

void DataManager::SaveBus() {
    busData.busNormal = Global::ownedBuses;
    busData.busPremium = Global::ownedPremiumBuses;
    Save(kBusFile, busData);
}

void DataManager::LoadBus() {
    for (const OwnBus& b : busData.busNormal) Global::AddBus(b);
    for (const OwnBus& b : busData.busPremium) Global::AddPremiumBus(b);
}

void DataManager::SaveSteeringData() {
    steeringData.item = Global::ownedSteering;
    Save(kSteeringFile, steeringData);
}

void DataManager::SaveHornData() {
    hornData.item = Global::ownedHorns;
    Save(kHornFile, hornData);
}

void DataManager::SaveCharmData() {
    charmData.item = Global::ownedCharms;
    Save(kCharmFile, charmData);
}

void DataManager::SaveBumperData() {
    bumperData.item = Global::ownedBumpers;
    Save(kBumperFile, bumperData);
}

void DataManager::LoadDataSteering() { AddAllItems(steeringData, Global::ownedSteering); }
void DataManager::LoadDataHorn() { AddAllItems(hornData, Global::ownedHorns); }
void DataManager::LoadDataCharm() { AddAllItems(charmData, Global::ownedCharms); }
void DataManager::LoadDataBumper() { AddAllItems(bumperData, Global::ownedBumpers); }

void DataManager::SaveSeasonExpireDate(const std::string& date) {
    seasonExpireDate.date = date;
    Save(kSeasonExpireDateFile, seasonExpireDate);
}

std::string DataManager::GetSeasonExpitreDate() const { return seasonExpireDate.date; }

void DataManager::SavePremiumUser(bool isPremium) {
    hasSeasonPass.isPremium = isPremium;
    Save(kPremiumFile, hasSeasonPass);
}

void DataManager::SavePremiumUser(bool isPremium, const std::string& seasonPassID) {
    hasSeasonPass.seasonPassID = seasonPassID;
    SavePremiumUser(isPremium);
}

bool DataManager::GetIsPremium() const { return hasSeasonPass.isPremium; }

void DataManager::SaveSeasonPassData(const SeasonPassConfigForDatabase& data) {
    seasonPassData = data;
    Save(kSeasonPassFile, seasonPassData);
}

SeasonPassConfigForDatabase DataManager::GetSeasonPassData() const { return seasonPassData; }

void DataManager::SaveSeasonalEventData(const EventsConfigForDataBase& data) {
    auto& list = seasonalEventData.data;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const EventsConfigForDataBase& e) { return e.eventID == data.eventID; });
    if (it != list.end())
        *it = data;
    else
        list.push_back(data);
    Save(kSeasonalEventFile, seasonalEventData);
}

std::optional<EventsConfigForDataBase> DataManager::GetSeasonalEventData(const std::string& id) const {
    for (const auto& e : seasonalEventData.data)
        if (e.eventID == id) return e;
    return std::nullopt;
}

bool DataManager::HasDataSeasonalEvent(const std::string& id) {
    return HasData<SeasonalEventDataCache>(kSeasonalEventFile) && GetSeasonalEventData(id).has_value();
}

bool DataManager::HasDataUser() { return HasData<UserDataCache>(kUserFile); }
bool DataManager::HasDataStat() { return HasData<Statistics>(kStatFile); }
bool DataManager::HasDataCoin() { return HasData<CoinDataCache>(kCoinFile); }
bool DataManager::HasDataTicket() { return HasData<TicketDataCache>(kTicketFile); }
bool DataManager::HasDataBus() { return HasData<BusDataCache>(kBusFile); }
bool DataManager::HasDataSteering() { return HasData<PropsDataCache>(kSteeringFile); }
bool DataManager::HasDataHorn() { return HasData<PropsDataCache>(kHornFile); }
bool DataManager::HasDataCharm() { return HasData<PropsDataCache>(kCharmFile); }
bool DataManager::HasDataBumper() { return HasData<PropsDataCache>(kBumperFile); }
bool DataManager::HasDataSeasonExpireDate() { return HasData<SeasonExpireDateDataCache>(kSeasonExpireDateFile); }
bool DataManager::HasDataIsPremium() { return HasData<HasSeasonPassDataCache>(kPremiumFile); }
bool DataManager::HasDataIsPremium(const std::string& seasonPassID) {
    return HasDataIsPremium() && hasSeasonPass.seasonPassID == seasonPassID;
}
bool DataManager::HasDataSeasonPass() { return HasData<SeasonPassConfigForDatabase>(kSeasonPassFile); }

void DataManager::ResetBool() {
    userDataFetched = false;
    statisticsFetched = false;
    coinFetched = false;
    multiplayerTicketFetched = false;
    busDataFetched = false;
    steeringDataFetched = false;
    hornDataFetched = false;
    charmDataFetched = false;
    bumperDataFetched = false;
    seasonExpireDateFetched = false;
    hasSeasonPassFetched = false;
    seasonPassDataFetched = false;
}

namespace {

std::string FetchUid() { return Global::zarvoUser ? Global::zarvoUser->UID : std::string(); }

std::string WithoutQuotes(std::string s) {
    while (!s.empty() && s.front() == '"') s.erase(s.begin());
    while (!s.empty() && s.back() == '"') s.pop_back();
    return s;
}

}  // namespace

void DataManager::FetchData() {
    BackendController* backend = BackendController::instance;
    if (!backend) return;
    const std::string uid = FetchUid();
    engine::Ref<DataManager> self = this;
    // Answers that come after a log-out or another sign-in belong to nobody on this device.
    if (!userDataFetched && Global::zarvoUser) {
        try {
            backend->GetUserData(Global::zarvoUser).OnSuccess([self, uid](const std::string& text) {
                if (!self || FetchUid() != uid || text == "null") return;
                Global::user = engine::JsonUtility::FromJson<UserData>(text);
                self->SaveUserData();
                self->userDataFetched = true;
            });
        } catch (const std::exception& e) {
            engine::Debug::LogError(e.what());
        }
    }
    if (!statisticsFetched) {
        backend->GetStatistics(uid).OnSuccess([self, uid](const std::string& text) {
            if (!self || FetchUid() != uid || text == "null") return;
            auto read = ReadStatistics(text);
            if (!read) return engine::Debug::LogError("statistics do not read: " + text.substr(0, 200));
            Global::statistics = *read;
            self->SaveStat(*Global::statistics);
            self->statisticsFetched = true;
        });
    }
    if (!coinFetched) {
        // A balance read while a coin store is on its way may be the one before it.
        const int storesBefore = backend->CoinStoresInFlight() > 0 ? -1 : backend->CoinStoresSent();
        backend->GetCoins(uid)
            .OnSuccess([self, storesBefore, uid](const firebase::Value& v) {
                if (FetchUid() != uid) return;
                BackendController* b = BackendController::instance;
                if (storesBefore < 0 || (b && b->CoinStoresSent() != storesBefore)) {
                    engine::Debug::Log("the coin refresh is older than a coin store; the next menu load reads again");
                    return;
                }
                // A reply that is no number keeps the balance held and asks again next time.
                auto coins = firebase::ValueAsNumber(v);
                if (!coins) return engine::Debug::LogError("the coins read back as no number");
                Global::coins = static_cast<float>(*coins);
                if (!self) return;
                self->SaveCoin(Global::coins);
                if (MenuController::instance && MenuController::instance->menuUIController)
                    MenuController::instance->menuUIController->SetCoins(Global::coins);
                self->coinFetched = true;
                // The balance reads again: payments that could not be made meanwhile are made now.
                if (BackendController::instance && BackendController::instance->HasPendingCoins())
                    BackendController::instance->PayPendingCoins(FetchUid()).OnSuccess([] {
                        if (MenuController::instance && MenuController::instance->menuUIController)
                            MenuController::instance->menuUIController->SetCoins(Global::coins);
                    });
            })
            .OnError([](const firebase::RequestException& e) { engine::Debug::LogError(e.what()); });
    }
    if (!multiplayerTicketFetched) {
        backend->GetMultiplayerTicket(uid)
            .OnSuccess([self, uid](const firebase::Value& v) {
                if (FetchUid() != uid) return;
                // A player who never had a ticket has no node: that is none, not a failed read.
                auto tickets = std::holds_alternative<std::monostate>(v) ? std::optional<double>(0.0) : firebase::ValueAsNumber(v);
                if (!tickets) return engine::Debug::LogError("the tickets read back as no number");
                Global::multiplayerTicket = static_cast<int>(std::trunc(*tickets));
                if (!self) return;
                self->SaveMultiplayerTicket(Global::multiplayerTicket);
                self->multiplayerTicketFetched = true;
            })
            .OnError([](const firebase::RequestException& e) { engine::Debug::LogError(e.what()); });
    }
    if (!busDataFetched) {
        backend->GetBuses(uid, false).OnSuccess([self, uid](const firebase::KeyedTable<OwnBus>& normal) {
            if (FetchUid() != uid) return;
            for (const auto& [key, bus] : normal) Global::AddBus(bus);
            auto finish = [self] {
                if (!self) return;
                self->SaveBus();
                self->busDataFetched = true;
            };
            if (!BackendController::instance) return finish();
            BackendController::instance->GetBuses(uid, true)
                .OnSuccess([finish, uid](const firebase::KeyedTable<OwnBus>& premium) {
                    if (FetchUid() != uid) return;
                    for (const auto& [key, bus] : premium) Global::AddPremiumBus(bus);
                    finish();
                })
                .OnError([finish, uid](const firebase::RequestException&) {
                    if (FetchUid() == uid) finish();
                });
        });
    }
    struct Kind {
        const char* category;
        std::vector<Props>* list;
        bool DataManager::*fetched;
        void (DataManager::*save)();
    };
    const Kind kinds[] = {
        {"steering", &Global::ownedSteering, &DataManager::steeringDataFetched, &DataManager::SaveSteeringData},
        {"horn", &Global::ownedHorns, &DataManager::hornDataFetched, &DataManager::SaveHornData},
        {"charm", &Global::ownedCharms, &DataManager::charmDataFetched, &DataManager::SaveCharmData},
        {"bumper", &Global::ownedBumpers, &DataManager::bumperDataFetched, &DataManager::SaveBumperData},
    };
    for (const Kind& k : kinds) {
        if (this->*k.fetched) continue;
        backend->GetProps(uid, k.category).OnSuccess([self, k, uid](const firebase::KeyedTable<Props>& items) {
            if (FetchUid() != uid) return;
            for (const auto& [key, item] : items) Global::AddItem(item, *k.list);
            if (!self) return;
            (self.get()->*k.save)();
            self.get()->*k.fetched = true;
        });
    }
    if (!seasonExpireDateFetched) {
        backend->GetSeasonPassExpireDate().OnSuccess([self](const std::string& text) {
            if (!self || text == "null" || WithoutQuotes(text).empty()) return;
            Global::seasonPassExpireDate = WithoutQuotes(text);
            self->SaveSeasonExpireDate(Global::seasonPassExpireDate);
            self->seasonExpireDateFetched = true;
        });
    }
    if (!seasonPassDataFetched) {
        backend->GetSeasonPass(uid).OnSuccess([self, uid](const std::string& text) {
            if (!self || FetchUid() != uid) return;
            SeasonPassConfigForDatabase record;
            if (text != "null") record = engine::JsonUtility::FromJson<SeasonPassConfigForDatabase>(text);
            self->SaveSeasonPassData(record);
            self->seasonPassDataFetched = true;
        });
    }
}

void DataManager::FetchPremiumUserData(const std::string& seasonPassID) {
    if (hasSeasonPassFetched || !BackendController::instance) return;
    engine::Ref<DataManager> self = this;
    BackendController::instance->ValidatePremiumUser(FetchUid(), seasonPassID)
        .OnSuccess([self, seasonPassID](const firebase::Value& v) {
            Global::hasSeasonPass = firebase::ValueToText(v) == "1";
            if (!self) return;
            self->SavePremiumUser(Global::hasSeasonPass, seasonPassID);
            self->hasSeasonPassFetched = true;
        })
        .OnError([](const firebase::RequestException& e) { engine::Debug::LogError(e.what()); });
}

void DataManager::FetchEventData(int index) {
    if (seasonalEventDataFetched.data.empty())
        seasonalEventDataFetched.data.assign(
            SeasonalEventsManager::self ? SeasonalEventsManager::self->config.size() : 0, false);
    size_t size = seasonalEventDataFetched.data.size();
    bool known = index >= 0 && static_cast<size_t>(index) < size;
    engine::Debug::Log(engine::NumberFormat::Composite("size: {0}/{1}", index, static_cast<long long>(size)));
    engine::Debug::Log(engine::NumberFormat::Composite(
        "value: {0}/{1}", index, known && seasonalEventDataFetched.data[static_cast<size_t>(index)] ? "True" : "False"));
    if (!known || seasonalEventDataFetched.data[static_cast<size_t>(index)] || !BackendController::instance) return;
    engine::Ref<DataManager> self = this;
    BackendController::instance->GetEvent(FetchUid(), std::to_string(index)).OnSuccess([self, index](const std::string& text) {
        if (text == "null") {
            engine::Debug::Log("no stored progress for event " + std::to_string(index));
            return;
        }
        auto record = engine::JsonUtility::FromJson<EventsConfigForDataBase>(text);
        engine::Debug::Log("stored progress found for event " + std::to_string(index));
        if (!self) return;
        self->SaveSeasonalEventData(record);
        self->seasonalEventDataFetched.data[static_cast<size_t>(index)] = true;
        if (SeasonalEventsManager::self) SeasonalEventsManager::self->UpdateData(record, index);
    });
}

}  // namespace game

