#pragma once
// The scrambled copy of the player's backend records on this device, one file per kind under
// GameFiles/ of the data folder. A copy counts only on the device that wrote it and while the
// rolling validation number matches the preference; a file that does not read back ends the
// app after the whole cache is deleted.
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Json.h"
#include "engine/core/Object.h"
#include "game/menu/SeasonPassRecords.h"
#include "game/menu/SeasonalEventRecords.h"
#include "game/player/IpData.h"
#include "game/player/OwnBus.h"
#include "game/player/Props.h"
#include "game/player/Statistics.h"
#include "game/player/UserData.h"

namespace game {

class DataManager : public engine::MonoBehaviour {
public:
    struct Validate {
        std::string id;      // device identifier
        std::string number;  // must equal preference "_validateNumber"
    };
    struct UserDataCache {
        IpData GeoData;
        std::string Email;
        std::string Username;
        std::string DisplayName;
        std::string LicenseID;
        std::string Gender;
        std::string DOB;
        int Status = 0;
        std::string DisplayPictureUrl;
        int Age = 0;
        int AvatarIndex = 0;
    };
    struct CoinDataCache {
        float coin = 0;
    };
    struct TicketDataCache {
        int ticket = 0;
    };
    struct BusDataCache {
        std::vector<OwnBus> busNormal;
        std::vector<OwnBus> busPremium;
    };
    struct PropsDataCache {
        std::vector<Props> item;
    };
    struct SeasonExpireDateDataCache {
        std::string date = "20/08/2023";  // "dd/MM/yyyy"
    };
    struct HasSeasonPassDataCache {
        bool isPremium = false;
        std::string seasonPassID;  // the season the flag was read for; empty in older files
    };
    struct SeasonalEventDataCache {
        std::vector<EventsConfigForDataBase> data;
    };
    struct EventDataBool {
        std::vector<bool> data;
    };

    // The cache files' names, without the ".uwu" extension.
    static inline const std::string kValidateFile = "JpWnip";
    static inline const std::string kUserFile = "yWFsWN";
    static inline const std::string kStatFile = "pkjGIQ";
    static inline const std::string kCoinFile = "AryjDe";
    static inline const std::string kTicketFile = "PmWClS";
    static inline const std::string kBusFile = "ENCvrr";
    static inline const std::string kSteeringFile = "uPYdms";
    static inline const std::string kHornFile = "PpBCqB";
    static inline const std::string kCharmFile = "DTeKRo";
    static inline const std::string kBumperFile = "LoDGHc";
    static inline const std::string kSeasonExpireDateFile = "eMmlFm";
    static inline const std::string kPremiumFile = "lPyYld";
    static inline const std::string kSeasonPassFile = "EfDjgo";
    static inline const std::string kSeasonalEventFile = "jupTKQ";
    static const std::vector<std::string>& AllFileNames();

    // The scrambling key: six ASCII letters, so every scrambled UTF-16 unit stays in the class
    // (ASCII, other BMP, surrogate half) of the unit it came from and the file remains valid UTF-8.
    // A setting so it can change without a build; files written with another key do not read.
    static inline const std::string kDefaultScrambleKey = "kTzRwB";
    static std::string ScrambleKey();

    static inline engine::Ref<DataManager> self;

    // Set by the menu-time refresh.
    bool userDataFetched = false;
    bool statisticsFetched = false;
    bool coinFetched = false;
    bool multiplayerTicketFetched = false;
    bool busDataFetched = false;
    bool steeringDataFetched = false;
    bool hornDataFetched = false;
    bool charmDataFetched = false;
    bool bumperDataFetched = false;
    bool seasonExpireDateFetched = false;
    bool hasSeasonPassFetched = false;
    bool seasonPassDataFetched = false;
    EventDataBool seasonalEventDataFetched;

    Validate validate;
    UserDataCache userData;
    Statistics statistics;
    CoinDataCache coin;
    TicketDataCache multiplayerTicket;
    BusDataCache busData;
    PropsDataCache steeringData;
    PropsDataCache hornData;
    PropsDataCache charmData;
    PropsDataCache bumperData;
    SeasonExpireDateDataCache seasonExpireDate;
    HasSeasonPassDataCache hasSeasonPass;
    SeasonPassConfigForDatabase seasonPassData;
    SeasonalEventDataCache seasonalEventData;

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    bool ValidateData();
    void LoadData();
    // Also empties the in-memory copies, so the next account never inherits them.
    void DeleteData();
    void SaveValidateData();
    bool PathExist(const std::string& key) const;
    static std::string FilePath(const std::string& key);

    void SaveUserData();
    UserData GetUserData() const;
    void SaveStat(const Statistics& stat);
    Statistics GetStat() const;
    void SaveCoin(float value);
    float GetCoin() const;
    void SaveMultiplayerTicket(int ticket);
    int GetMultiplayerTicket() const;
    void SaveBus();
    void LoadBus();
    void SaveSteeringData();
    void SaveHornData();
    void SaveCharmData();
    void SaveBumperData();
    void LoadDataSteering();
    void LoadDataHorn();
    void LoadDataCharm();
    void LoadDataBumper();
    void SaveSeasonExpireDate(const std::string& date);
    std::string GetSeasonExpitreDate() const;
    void SavePremiumUser(bool isPremium);
    // The flag belongs to one season: a cached flag of another season counts as no flag.
    void SavePremiumUser(bool isPremium, const std::string& seasonPassID);
    bool GetIsPremium() const;
    bool HasDataIsPremium(const std::string& seasonPassID);
    void SaveSeasonPassData(const SeasonPassConfigForDatabase& data);
    SeasonPassConfigForDatabase GetSeasonPassData() const;
    void SaveSeasonalEventData(const EventsConfigForDataBase& data);
    std::optional<EventsConfigForDataBase> GetSeasonalEventData(const std::string& id) const;
    bool HasDataSeasonalEvent(const std::string& id);

    bool HasDataUser();
    bool HasDataStat();
    bool HasDataCoin();
    bool HasDataTicket();
    bool HasDataBus();
    bool HasDataSteering();
    bool HasDataHorn();
    bool HasDataCharm();
    bool HasDataBumper();
    bool HasDataSeasonExpireDate();
    bool HasDataIsPremium();
    bool HasDataSeasonPass();

    void ResetBool();

    // The menu-time refresh: each cached kind not yet read this run is read from the game
    // database, put into Global and cached again; a kind whose read fails is asked again by the
    // next call.
    void FetchData();
    void FetchPremiumUserData(const std::string& seasonPassID);
    void FetchEventData(int index);

private:
    template <class T>
    void Save(const std::string& key, const T& record);
    template <class T>
    std::optional<T> Load(const std::string& key);
    template <class T>
    bool HasData(const std::string& key);
    std::string EncryptDecrypt(const std::string& text) const;
    std::string DrawValidateNumber();
    void ClearCopies();

    std::string key_ = kDefaultScrambleKey;
    std::mt19937 rng_{std::random_device{}()};
};

CITYBUS_JSON_FIELDS(DataManager::Validate, id, number)
CITYBUS_JSON_FIELDS(DataManager::UserDataCache, GeoData, Email, Username, DisplayName, LicenseID, Gender, DOB, Status,
                    DisplayPictureUrl, Age, AvatarIndex)
CITYBUS_JSON_FIELDS(DataManager::CoinDataCache, coin)
CITYBUS_JSON_FIELDS(DataManager::TicketDataCache, ticket)
CITYBUS_JSON_FIELDS(DataManager::BusDataCache, busNormal, busPremium)
CITYBUS_JSON_FIELDS(DataManager::PropsDataCache, item)
CITYBUS_JSON_FIELDS(DataManager::SeasonExpireDateDataCache, date)
CITYBUS_JSON_FIELDS(DataManager::HasSeasonPassDataCache, isPremium, seasonPassID)
CITYBUS_JSON_FIELDS(DataManager::SeasonalEventDataCache, data)

}  // namespace game
