#pragma once
// The one road to the game database. Every operation builds its node path, sends the request
// and hands back a callback object for the caller's next step. Some store operations change
// Global and the local cache first; a failed request never undoes that.
//
// Every request carries the signed-in player's ID token (secure storage "idToken", read when
// the request is sent) so the database rules see who asks. Path segments that come from
// outside (uids, user names, push ids, categories, indices, season ids) are checked before
// anything is sent: an empty segment, one longer than 768 bytes, one that is not UTF-8, or one
// holding . $ # [ ] / or a control character, fails the operation through OnError and sends
// nothing. Legal keys holding spaces, "?" or "%" reach the database as themselves.
//
// Settings: "gameDatabaseUrl" (the root; may carry "?ns=<namespace>").
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/menu/SeasonPassRecords.h"
#include "game/menu/SeasonalEventRecords.h"
#include "game/player/GameVersion.h"
#include "game/player/GoogleAnalytics.h"
#include "game/player/IpData.h"
#include "game/player/OwnBus.h"
#include "game/player/Props.h"
#include "game/player/Statistics.h"
#include "game/player/TerminalRouteObject.h"
#include "game/player/UserData.h"
#include "game/player/ZarvoUser.h"
#include "packages/firebase/DatabaseClient.h"

namespace game {

class BackendController : public engine::MonoBehaviour {
public:
    static inline engine::Ref<BackendController> instance;

    std::unique_ptr<firebase::DatabaseClient> db;
    std::shared_ptr<GoogleAnalytics> Analytics;

    void Awake() override;

    // Store operations.
    firebase::NoValueCallback StoreCoins(const std::string& uID, float coins);
    // A payment or a spend: the balance stored is the database's balance plus `delta`, never
    // the one held on the device (which the player can edit). Reads the coins, then StoreCoins
    // with the sum. A read that fails or is no number, or a spend the stored balance does not
    // cover, stores nothing and fails. Changes run one after another, so two in flight both count.
    // A payment whose read failed is not lost: it is carried into the next change of this run
    // (PayPendingCoins pays it on its own once the balance reads again).
    // `storing` hears the balance about to be written, before the write is sent.
    firebase::NoValueCallback ChangeCoins(const std::string& uID, float delta,
                                          std::function<void(float)> storing = {});
    bool HasPendingCoins() const { return pendingCoins_ > 0; }
    firebase::NoValueCallback PayPendingCoins(const std::string& uID) { return ChangeCoins(uID, 0); }
    // Coin stores sent so far, and those not yet answered: a coin read sent while one is in
    // flight, or answered after a later one was sent, may carry a balance older than the store.
    // Lets go of an old user name a change could not release, when it still belongs to the
    // signed-in player; kept for a later try while the network fails.
    void ReleasePendingUsername();
    // Lets go of `name`; kept for a later menu start when the network fails.
    void ReleaseUsername(const std::string& uID, const std::string& name);
    static constexpr const char* kPendingReleaseKey = "usernameToRelease";
    static constexpr const char* kPendingReleaseUidKey = "usernameToReleaseUid";
    // A change under way: written before its claim, so a run that ends before the old name is
    // let go has the next menu start finish it.
    static constexpr const char* kPendingChangeToKey = "usernameChangeTo";
    static constexpr const char* kPendingChangeFromKey = "usernameChangeFrom";
    static constexpr const char* kPendingChangeUidKey = "usernameChangeUid";
    // The price of a change, written down before its claim and kept until it is taken, so a
    // change finished at a later start is paid for, and paid once.
    static void OweForUsernameChange(const std::string& uID, float price);
    // Takes the price owed by `uID` from the stored balance. A spend the stored balance does not
    // cover takes nothing and owes nothing more, as in the change itself; a failed write keeps it
    // owed for the next menu start. Succeeds at once when nothing is owed.
    firebase::NoValueCallback TakeUsernameChangePrice(const std::string& uID);
    static void ForgetUsernameChangePrice();
    static constexpr const char* kPendingPriceKey = "usernameChangePrice";
    static constexpr const char* kPendingPriceUidKey = "usernameChangePriceUid";
    // The balance the price's write sets, once sent: found stored, the price was taken.
    static constexpr const char* kPendingPriceBalanceKey = "usernameChangePriceBalance";

    int CoinStoresSent() const { return coinStoresSent_; }
    int CoinStoresInFlight() const { return coinStoresInFlight_; }
    firebase::NoValueCallback StoreMultiplayerTicket(const std::string& uID, int count);
    firebase::NoValueCallback StoreSpin(const std::string& uID, int count);
    firebase::NoValueCallback StoreValueQIRO(const std::string& uID, const std::string& value);
    firebase::NoValueCallback StoreStatistics(const std::string& uID, const std::optional<Statistics>& statistics);
    firebase::NoValueCallback StoreBus(const std::string& uID, const OwnBus& bus, bool isPremium);
    firebase::NoValueCallback StoreSelectedSkin(const std::string& uID, const std::string& skinID,
                                                const std::string& pushID, bool isPremium);
    // Stored under a fresh push id, not prop.pushID.
    firebase::NoValueCallback StoreProps(const std::string& uID, const std::string& propCategory, const Props& prop);
    firebase::NoValueCallback StoreTerminal(const std::string& uID, const std::optional<TerminalRouteObject>& terminal);
    firebase::NoValueCallback StoreRoute(const std::string& uID, const std::string& terminalId,
                                         const std::optional<TerminalRouteObject>& route);
    firebase::NoValueCallback StoreSeasonPass(const std::string& uID, const SeasonPassConfigForDatabase& data);
    firebase::NoValueCallback StorePremiumUser(const std::string& uID, const std::string& id);
    firebase::NoValueCallback StoreNewSeason(const std::string& uID, const std::string& id);
    firebase::NoValueCallback StoreEvent(const std::string& uID, const EventsConfigForDataBase& data,
                                         const std::string& eventIndex);
    firebase::NoValueCallback StoreGeoData(const IpData& ipData, const std::string& uID);
    // Claims usernames/<name> first; once claimed writes the reverse index and the profile's two
    // name fields, and once all three are written releases the old name (an empty one releases
    // nothing). The callback reports the whole sequence and fails at the first refused write; a
    // refused claim writes nothing else. A bad segment anywhere refuses the whole sequence.
    firebase::NoValueCallback StoreUsername(const std::string& uID, const std::string& username,
                                            const std::string& oldUsername);
    // A new player's profile: never overwrites an existing one. The name is claimed first
    // (StoreUsername), then the profile is written with that name as its display name;
    // batchedWorks runs once it is. `failed` says why it was not: the name was taken meanwhile,
    // a profile is already stored, or a write or the check did not arrive. The name fields an
    // earlier claim left without a profile are no profile: the claim and the write go on.
    enum class NewUserFailure { NameTaken, ProfileExists, NotStored };
    void StoreNewUserInfo(const std::string& uID, const UserData& userData, std::function<void()> batchedWorks,
                          std::function<void(NewUserFailure)> failed = {});
    firebase::NoValueCallback StoreMPStatus(const std::string& uID, const std::string& userName);
    firebase::NoValueCallback RemoveMPStatus(const std::string& uID);
    firebase::NoValueCallback StoreVersion(const GameVersion& gv);
    firebase::NoValueCallback StoreTesting(int canTest);
    firebase::NoValueCallback RemovePath(const std::string& path);

    // Reads. GetUserData and GetStatistics throw std::invalid_argument for a missing account / uid.
    firebase::TextCallback GetUserData(const std::optional<ZarvoUser>& user);
    firebase::TextCallback GetStatistics(const std::string& uID);
    firebase::ValueCallback GetCoins(const std::string& uID);
    firebase::ValueCallback GetMultiplayerTicket(const std::string& uID);
    firebase::ValueCallback GetSpin(const std::string& uID);
    firebase::ValueCallback GetValueQIRO(const std::string& uID);
    firebase::TableCallback<OwnBus> GetBuses(const std::string& uID, bool isPremium);
    firebase::TableCallback<OwnBus> GetSkins(const std::string& uID, bool isPremium);
    firebase::TableCallback<Props> GetProps(const std::string& uID, const std::string& propCategory);
    firebase::TableCallback<TerminalRouteObject> GetTerminals(const std::string& uID);
    firebase::TableCallback<TerminalRouteObject> GetRoutes(const std::string& uID, const std::string& terminalId);
    firebase::TableCallback<int> GetSeasonBadge(const std::string& uID);
    firebase::ValueCallback ValidatePremiumUser(const std::string& uID, const std::string& seasonID);
    firebase::TextCallback GetSeasonPass(const std::string& uID);
    firebase::TextCallback GetEvent(const std::string& uID, const std::string& eventIndex);
    firebase::TextCallback GetSeasonPassExpireDate();
    firebase::TextCallback ValidateVersion();
    firebase::ValueCallback GetTestingVersion();
    firebase::TextCallback GetNews();
    firebase::FlagCallback ValidateUsername(const std::string& username);
    firebase::FlagCallback ValidateUser(const std::string& uid);
    firebase::FlagCallback ValidatePath(const std::string& validationPath);
    firebase::ValueCallback GetUserIdFromUsername(const std::string& username);
    firebase::ValueCallback GetUsernameFromUserId(const std::string& uid);
    firebase::ValueCallback GetDisplayName(const std::string& uid);
    // Throws std::invalid_argument (after logging "User cannot be null") when no user is given.
    firebase::NoValueCallback UpdateUsername(const std::optional<ZarvoUser>& user, const std::string& username);

    static std::string GetPushID();

    // A segment the database accepts as a key: 1 to 768 bytes of UTF-8, none of . $ # [ ] / or
    // control characters.
    static bool IsValidKey(const std::string& segment);

private:
    int coinStoresSent_ = 0;
    int coinStoresInFlight_ = 0;
    // One outside path segment and what it stands for, named in the refusal.
    struct Segment {
        std::string role;
        std::string value;
    };
    using Segments = std::vector<Segment>;

    // Sends through `send` with the current ID token, or fails a fresh callback when a segment
    // is refused.
    template <class Callback, class Send>
    Callback Checked(const Segments& segments, Send send);
    // The refusal's text when a segment is bad (also logged), else none.
    static std::optional<std::string> Refusal(const Segments& segments);
    static Segments PathSegments(const std::string& path);
    void UseCurrentToken();
    void FinishOwedUsernameChangePrice(const std::string& uID);

    firebase::NoValueCallback lastCoinChange_;  // settled when the latest ChangeCoins has
    float pendingCoins_ = 0;                    // payments not yet stored: their read failed
    firebase::NoValueCallback priceTake_;       // the user name change's price on its way
    bool priceTakeInFlight_ = false;
};

}  // namespace game
