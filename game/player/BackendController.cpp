#include "game/player/BackendController.h"

#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/PlayerPrefs.h"
#include "game/GameSettings.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "packages/firebase/DatabaseKey.h"

namespace game {

namespace {

using firebase::FlagCallback;
using firebase::NoValueCallback;
using firebase::TableCallback;
using firebase::TextCallback;
using firebase::ValueCallback;

// Texts the layout keeps as JSON strings go out as such even when they look like JSON.
engine::Json Text(const std::string& text) { return engine::Json(text); }

// For uID "u1", premium and push id "p7" this gives users/u1/buses/premium/p7. GetBuses spells out
// the same two folder names itself, so a renamed folder has to change in both places.
std::string BusPath(const std::string& uID, bool isPremium, const std::string& pushID) {
    return "users/" + uID + "/" + (isPremium ? "buses/premium" : "buses/normal") + "/" + pushID;
}

constexpr const char* kUncoveredSpend = "not enough coins";

bool UncoveredSpend(const firebase::RequestException& e) {
    return e.kind() == firebase::RequestException::Kind::Data && std::string(e.what()).find(kUncoveredSpend) != std::string::npos;
}

// Gives a refused operation the same return type as a sent one, so callers handle both through
// OnError. The failure is set before the caller can attach a handler, so this relies on the
// callback keeping its outcome for handlers added later.
template <class Callback>
Callback Failed(const std::string& message) {
    Callback callback;
    callback.Fail(firebase::RequestException(firebase::RequestException::Kind::Data, 0, {}, {}, message));
    return callback;
}

}  // namespace

void BackendController::Awake() {
    lastCoinChange_.Succeed();
    if (!instance)
        instance = this;
    else
        engine::Object::Destroy(gameObject());
    db = std::make_unique<firebase::DatabaseClient>(GameSettings::GetString("gameDatabaseUrl", "http://127.0.0.1:9000"));
    Analytics = std::make_shared<GoogleAnalytics>(GoogleAnalytics::MeasurementIdSetting(),
                                                  GoogleAnalytics::ApiSecretSetting());
}

// The database's own key limit; checked here so a multi-write sequence fails before its first write.
bool BackendController::IsValidKey(const std::string& segment) { return firebase::DatabaseKey::IsValid(segment); }

// Stops at the first bad segment, so one message is logged however many are wrong. An empty list
// passes, which is how operations on fixed paths go through the same gate.
std::optional<std::string> BackendController::Refusal(const Segments& segments) {
    for (const auto& segment : segments) {
        if (IsValidKey(segment.value)) continue;
        // Dumping as JSON puts the value in quotes and escapes control characters, so an empty
        // segment shows as "" in the log. The replace handler matters because the value may be
        // invalid UTF-8, on which the default handler would throw instead of giving a message.
        std::string shown = engine::Json(segment.value).dump(-1, ' ', false, engine::Json::error_handler_t::replace);
        std::string message = "Refused database path: the " + segment.role + " " + shown +
                              " is empty, too long, not UTF-8 or holds . $ # [ ] / or a control character";
        engine::Debug::LogError(message);
        return message;
    }
    return std::nullopt;
}

// Splits a caller's whole path so that each part can be checked as a key; the slashes themselves
// would fail that check. "mp/u1" gives "mp" and "u1". Empty parts are kept on purpose: "mp/",
// "a//b" and "" each yield an empty segment and are refused, so an empty path can never reach
// RemovePath's delete.
BackendController::Segments BackendController::PathSegments(const std::string& path) {
    Segments segments;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        // On the last part slash is npos, so the count is far larger than what remains and substr
        // simply takes the rest of the string.
        segments.push_back({"path segment", path.substr(start, slash - start)});
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return segments;
}

// The token is state on the shared client, not an argument of a request, so it has to be set right
// before sending. Steps that run later in a callback call this again, because the stored token may
// have changed since the first request.
void BackendController::UseCurrentToken() { db->SetAuthToken(engine::SecureStore::Get("idToken")); }

// The lambda runs before this returns, which is why callers may capture their arguments by
// reference. Anything needed after the request completes must be captured by value, as
// StoreUsername does.
template <class Callback, class Send>
Callback BackendController::Checked(const Segments& segments, Send send) {
    if (auto refusal = Refusal(segments)) return Failed<Callback>(*refusal);
    UseCurrentToken();
    return send(*db);
}

// ---- store operations

NoValueCallback BackendController::StoreCoins(const std::string& uID, float coins) {
    Global::coins = coins;
    if (DataManager::self) DataManager::self->SaveCoin(coins);
    auto store = Checked<NoValueCallback>({{"uid", uID}}, [&](auto& d) { return d.MergeKey("users/" + uID, "coins", coins); });
    if (store.isDone()) return store;
    ++coinStoresSent_;
    ++coinStoresInFlight_;
    engine::Ref<BackendController> self = this;
    auto answered = [self] {
        if (self) --self->coinStoresInFlight_;
    };
    store.OnSuccess(answered).OnError([answered](const firebase::RequestException&) { answered(); });
    return store;
}

NoValueCallback BackendController::ChangeCoins(const std::string& uID, float delta, std::function<void(float)> storing) {
    if (auto refusal = Refusal({{"uid", uID}})) return Failed<NoValueCallback>(*refusal);
    NoValueCallback done;
    NoValueCallback previous = lastCoinChange_;
    lastCoinChange_ = done;
    engine::Ref<BackendController> self = this;
    auto change = [self, uID, delta, done, storing] {
        if (!self) return done.Fail(firebase::RequestException::InvalidData("the database gateway is gone", 0, {}));
        self->UseCurrentToken();
        self->db->GetValue("users/" + uID + "/coins")
            .OnSuccess([self, uID, delta, done, storing](const firebase::Value& value) {
                if (!self) return done.Fail(firebase::RequestException::InvalidData("the database gateway is gone", 0, {}));
                auto stored = firebase::ValueAsNumber(value);
                if (!stored) {
                    engine::Debug::LogError("coins not changed: the stored balance reads as no number");
                    if (delta > 0) self->pendingCoins_ += delta;
                    return done.Fail(firebase::RequestException::InvalidData("the stored balance is no number", 0, {}));
                }
                const float total = static_cast<float>(*stored) + delta + self->pendingCoins_;
                if (total < 0) {
                    engine::Debug::LogError("coins not changed: the stored balance does not cover the spend");
                    return done.Fail(firebase::RequestException::InvalidData(kUncoveredSpend, 0, {}));
                }
                if (storing) storing(total);
                // Whatever the write's outcome, the carried payments are in it (a lost reply may
                // still have been stored): they are not carried again.
                self->pendingCoins_ = 0;
                self->StoreCoins(uID, total)
                    .OnSuccess([done] { done.Succeed(); })
                    .OnError([done](const firebase::RequestException& e) { done.Fail(e); });
            })
            .OnError([self, delta, done](const firebase::RequestException& e) {
                engine::Debug::LogError(std::string("coins not changed: ") + e.what());
                if (self && delta > 0) self->pendingCoins_ += delta;
                done.Fail(e);
            });
    };
    // The previous change has settled, one way or the other, before this one reads.
    previous.OnSuccess(change).OnError([change](const firebase::RequestException&) { change(); });
    return done;
}

NoValueCallback BackendController::StoreMultiplayerTicket(const std::string& uID, int count) {
    Global::multiplayerTicket = count;
    if (DataManager::self) DataManager::self->SaveMultiplayerTicket(count);
    return Checked<NoValueCallback>({{"uid", uID}},
                                    [&](auto& d) { return d.MergeKey("users/" + uID, "multiplayerTicket", count); });
}

// Unlike coins and tickets, the spin count goes to Global only and not to DataManager.
NoValueCallback BackendController::StoreSpin(const std::string& uID, int count) {
    Global::dailySpin = count;
    return Checked<NoValueCallback>({{"uid", uID}}, [&](auto& d) { return d.MergeKey("users/" + uID, "dailySpin", count); });
}

NoValueCallback BackendController::StoreValueQIRO(const std::string& uID, const std::string& value) {
    return Checked<NoValueCallback>({{"uid", uID}},
                                    [&](auto& d) { return d.MergeKey("users/" + uID, "qiroValue", Text(value)); });
}

NoValueCallback BackendController::StoreStatistics(const std::string& uID, const std::optional<Statistics>& statistics) {
    // The test comes before the cache is touched, so a missing value leaves the saved statistics
    // as they were.
    if (!statistics) {
        engine::Debug::LogError("Statistics cannot be null");
        return Failed<NoValueCallback>("Statistics cannot be null");
    }
    if (DataManager::self) DataManager::self->SaveStat(*statistics);
    return Checked<NoValueCallback>({{"uid", uID}},
                                    [&](auto& d) { return d.Replace("users/" + uID + "/statistics", *statistics); });
}

NoValueCallback BackendController::StoreBus(const std::string& uID, const OwnBus& bus, bool isPremium) {
    return Checked<NoValueCallback>({{"uid", uID}, {"bus push id", bus.pushID}},
                                    [&](auto& d) { return d.Replace(BusPath(uID, isPremium, bus.pushID), bus); });
}

// Writes only the selectedSkin child of the bus, so the rest of the bus record need not be known
// here. skinID is stored as a value, not used in the path, so it is not held to the key rules.
NoValueCallback BackendController::StoreSelectedSkin(const std::string& uID, const std::string& skinID,
                                                     const std::string& pushID, bool isPremium) {
    return Checked<NoValueCallback>({{"uid", uID}, {"bus push id", pushID}}, [&](auto& d) {
        return d.Replace(BusPath(uID, isPremium, pushID) + "/selectedSkin", Text(skinID));
    });
}

NoValueCallback BackendController::StoreProps(const std::string& uID, const std::string& propCategory,
                                              const Props& prop) {
    return Checked<NoValueCallback>({{"uid", uID}, {"prop category", propCategory}}, [&](auto& d) {
        // The push id is made anew on each call, so storing the same prop twice, for instance on a
        // retry, adds a second entry instead of replacing the first.
        return d.Replace("users/" + uID + "/props/" + propCategory + "/" + GetPushID(), prop);
    });
}

NoValueCallback BackendController::StoreTerminal(const std::string& uID,
                                                 const std::optional<TerminalRouteObject>& terminal) {
    // Must come before Checked, whose segment list already reads terminal->pushID.
    if (!terminal) {
        engine::Debug::LogError("Terminal cannot be null");
        return Failed<NoValueCallback>("Terminal cannot be null");
    }
    return Checked<NoValueCallback>({{"uid", uID}, {"terminal push id", terminal->pushID}}, [&](auto& d) {
        return d.Replace("users/" + uID + "/terminals/" + terminal->pushID, *terminal);
    });
}

// Routes are grouped by terminal: terminal "t1" and route "r1" land at users/<uid>/routes/t1/r1.
// GetRoutes reads one such group, so both need the same terminal id.
NoValueCallback BackendController::StoreRoute(const std::string& uID, const std::string& terminalId,
                                              const std::optional<TerminalRouteObject>& route) {
    if (!route) {
        engine::Debug::LogError("Terminal cannot be null");
        return Failed<NoValueCallback>("Terminal cannot be null");
    }
    return Checked<NoValueCallback>(
        {{"uid", uID}, {"terminal id", terminalId}, {"route push id", route->pushID}},
        [&](auto& d) { return d.Replace("users/" + uID + "/routes/" + terminalId + "/" + route->pushID, *route); });
}

NoValueCallback BackendController::StoreSeasonPass(const std::string& uID, const SeasonPassConfigForDatabase& data) {
    if (DataManager::self) DataManager::self->SaveSeasonPassData(data);
    return Checked<NoValueCallback>({{"uid", uID}}, [&](auto& d) {
        return d.Replace("users/" + uID + "/cs/", data);
    });
}

NoValueCallback BackendController::StorePremiumUser(const std::string& uID, const std::string& id) {
    auto store = Checked<NoValueCallback>({{"uid", uID}, {"season id", id}},
                                          [&](auto& d) { return d.Replace("users/" + uID + "/seasons/" + id, 1); });
    // A holder only once the purchase is stored: a cached flag would outlive a failed write.
    store.OnSuccess([id] {
        if (DataManager::self) DataManager::self->SavePremiumUser(true, id);
    });
    return store;
}

// Belongs before StorePremiumUser for a given season: run afterwards, it would turn the 1 back
// into 0.
NoValueCallback BackendController::StoreNewSeason(const std::string& uID, const std::string& id) {
    return Checked<NoValueCallback>({{"uid", uID}, {"season id", id}},
                                    [&](auto& d) { return d.Replace("users/" + uID + "/seasons/" + id, 0); });
}

// Each event index has its own node under ce, while the local cache call is given the data without
// the index.
NoValueCallback BackendController::StoreEvent(const std::string& uID, const EventsConfigForDataBase& data,
                                              const std::string& eventIndex) {
    if (DataManager::self) DataManager::self->SaveSeasonalEventData(data);
    return Checked<NoValueCallback>({{"uid", uID}, {"event index", eventIndex}}, [&](auto& d) {
        return d.Replace("users/" + uID + "/ce/" + eventIndex, data);
    });
}

// This node lies inside the profile. Written before StoreNewUserInfo, it would make the info node
// exist, and the new profile would then be skipped; it belongs after the profile is stored, for
// example in batchedWorks.
NoValueCallback BackendController::StoreGeoData(const IpData& ipData, const std::string& uID) {
    return Checked<NoValueCallback>({{"uid", uID}}, [&](auto& d) {
        return d.Replace("users/" + uID + "/info/GeoData", ipData);
    });
}

NoValueCallback BackendController::StoreUsername(const std::string& uID, const std::string& username,
                                                 const std::string& oldUsername) {
    Segments segments{{"uid", uID}, {"username", username}};
    if (!oldUsername.empty()) segments.push_back({"old username", oldUsername});
    return Checked<NoValueCallback>(segments, [&](auto& d) {
        // The new name is claimed first (the rules grant a free name only) and the old one
        // released last, so a refused claim changes nothing and no two players hold one name.
        NoValueCallback done;
        const firebase::DatabaseClient* client = &d;
        engine::Ref<BackendController> self = this;
        auto fail = [done](const firebase::RequestException& e) { done.Fail(e); };
        if (!oldUsername.empty()) {
            engine::PlayerPrefs::SetString(kPendingChangeToKey, username);
            engine::PlayerPrefs::SetString(kPendingChangeFromKey, oldUsername);
            engine::PlayerPrefs::SetString(kPendingChangeUidKey, uID);
        }
        auto forget = [username] {
            if (engine::PlayerPrefs::GetString(kPendingChangeToKey) != username) return;
            engine::PlayerPrefs::DeleteKey(kPendingChangeToKey);
            engine::PlayerPrefs::DeleteKey(kPendingChangeFromKey);
            engine::PlayerPrefs::DeleteKey(kPendingChangeUidKey);
        };
        client->Replace("usernames/" + username, Text(uID))
            .OnSuccess([self, done, fail, forget, uID, username, oldUsername] {
                if (!self) return done.Fail(firebase::RequestException::InvalidData("the database gateway is gone", 0, {}));
                self->UseCurrentToken();
                const firebase::DatabaseClient& db = *self->db;
                // The old name goes only once the three records name the new one.
                firebase::WhenAll({db.Replace("uids/" + uID, Text(username)),
                                   db.Replace("users/" + uID + "/info/DisplayName", Text(username)),
                                   db.Replace("users/" + uID + "/info/Username", Text(username))})
                    .OnSuccess([self, done, forget, uID, username, oldUsername] {
                        // The cached profile names what the records now name.
                        if (Global::user) {
                            Global::user->Username = username;
                            Global::user->DisplayName = username;
                        }
                        if (DataManager::self) DataManager::self->SaveUserData();
                        if (oldUsername.empty() || !self) return done.Succeed();
                        // The change stands once the records name the new one; an old name
                        // that could not be let go is let go at a later menu start.
                        self->ReleaseUsername(uID, oldUsername);
                        forget();
                        done.Succeed();
                    })
                    .OnError(fail);
            })
            .OnError([done, forget, uID](const firebase::RequestException& e) {
                // A refused claim changed nothing; any other failure may have claimed it.
                if (e.isHttpError() && (e.statusCode() == 401 || e.statusCode() == 403)) {
                    forget();
                    if (engine::PlayerPrefs::GetString(kPendingPriceUidKey) == uID) ForgetUsernameChangePrice();
                }
                done.Fail(e);
            });
        return done;
    });
}

void BackendController::ReleaseUsername(const std::string& uID, const std::string& name) {
    // Written down first, so a menu start while the release is on its way tries it again.
    engine::PlayerPrefs::SetString(kPendingReleaseKey, name);
    engine::PlayerPrefs::SetString(kPendingReleaseUidKey, uID);
    UseCurrentToken();
    db->Remove("usernames/" + name)
        .OnSuccess([name] {
            if (engine::PlayerPrefs::GetString(kPendingReleaseKey) != name) return;
            engine::PlayerPrefs::DeleteKey(kPendingReleaseKey);
            engine::PlayerPrefs::DeleteKey(kPendingReleaseUidKey);
        })
        .OnError([name](const firebase::RequestException& e) {
            engine::Debug::LogWarning("the old user name " + name + " is still held: " + e.what());
            // Refused: the name is no longer this player's to let go.
            if (e.isHttpError() && (e.statusCode() == 401 || e.statusCode() == 403) &&
                engine::PlayerPrefs::GetString(kPendingReleaseKey) == name) {
                engine::PlayerPrefs::DeleteKey(kPendingReleaseKey);
                engine::PlayerPrefs::DeleteKey(kPendingReleaseUidKey);
            }
        });
}

void BackendController::ReleasePendingUsername() {
    const std::string to = engine::PlayerPrefs::GetString(kPendingChangeToKey);
    const std::string from = engine::PlayerPrefs::GetString(kPendingChangeFromKey);
    const std::string changer = engine::PlayerPrefs::GetString(kPendingChangeUidKey);
    if (!to.empty()) {
        if (Global::zarvoUser && Global::zarvoUser->UID == changer && !from.empty() &&
            !Refusal({{"uid", changer}, {"username", to}, {"old username", from}})) {
            engine::Ref<BackendController> self = this;
            StoreUsername(changer, to, from)
                .OnSuccess([self, changer] {
                    // Paid for as the change itself pays once its name is stored.
                    if (self) self->FinishOwedUsernameChangePrice(changer);
                })
                .OnError([to](const firebase::RequestException& e) {
                    engine::Debug::LogWarning("the change to the user name " + to + " is not finished: " + e.what());
                });
            return;
        }
        engine::PlayerPrefs::DeleteKey(kPendingChangeToKey);
        engine::PlayerPrefs::DeleteKey(kPendingChangeFromKey);
        engine::PlayerPrefs::DeleteKey(kPendingChangeUidKey);
    }
    const std::string payer = engine::PlayerPrefs::GetString(kPendingPriceUidKey);
    if (!payer.empty()) {
        // The name stands but its price was not taken yet; another account's price is not ours.
        if (Global::zarvoUser && Global::zarvoUser->UID == payer && !Refusal({{"uid", payer}}))
            FinishOwedUsernameChangePrice(payer);
        else
            ForgetUsernameChangePrice();
    }
    const std::string name = engine::PlayerPrefs::GetString(kPendingReleaseKey);
    const std::string uid = engine::PlayerPrefs::GetString(kPendingReleaseUidKey);
    if (name.empty()) return;
    if (!Global::zarvoUser || Global::zarvoUser->UID != uid || Refusal({{"old username", name}})) {
        engine::PlayerPrefs::DeleteKey(kPendingReleaseKey);
        engine::PlayerPrefs::DeleteKey(kPendingReleaseUidKey);
        return;
    }
    ReleaseUsername(uid, name);
}

void BackendController::OweForUsernameChange(const std::string& uID, float price) {
    engine::PlayerPrefs::SetFloat(kPendingPriceKey, price);
    engine::PlayerPrefs::SetString(kPendingPriceUidKey, uID);
    engine::PlayerPrefs::DeleteKey(kPendingPriceBalanceKey);
}

void BackendController::ForgetUsernameChangePrice() {
    engine::PlayerPrefs::DeleteKey(kPendingPriceKey);
    engine::PlayerPrefs::DeleteKey(kPendingPriceUidKey);
    engine::PlayerPrefs::DeleteKey(kPendingPriceBalanceKey);
}

NoValueCallback BackendController::TakeUsernameChangePrice(const std::string& uID) {
    NoValueCallback done;
    if (engine::PlayerPrefs::GetString(kPendingPriceUidKey) != uID || !engine::PlayerPrefs::HasKey(kPendingPriceKey)) {
        done.Succeed();
        return done;
    }
    // A change finished twice in one run (its own answer and a menu start's retry) pays once.
    if (priceTakeInFlight_) return priceTake_;
    priceTakeInFlight_ = true;
    priceTake_ = done;
    const float price = engine::PlayerPrefs::GetFloat(kPendingPriceKey);
    engine::Ref<BackendController> self = this;
    ChangeCoins(uID, -price, [](float balance) { engine::PlayerPrefs::SetFloat(kPendingPriceBalanceKey, balance); })
        .OnSuccess([self, done, uID] {
            if (self) self->priceTakeInFlight_ = false;
            if (engine::PlayerPrefs::GetString(kPendingPriceUidKey) == uID) ForgetUsernameChangePrice();
            done.Succeed();
        })
        .OnError([self, done, uID](const firebase::RequestException& e) {
            if (self) self->priceTakeInFlight_ = false;
            if (UncoveredSpend(e) && engine::PlayerPrefs::GetString(kPendingPriceUidKey) == uID) ForgetUsernameChangePrice();
            done.Fail(e);
        });
    return done;
}

// A price whose write was sent may have been stored with its reply lost: the balance it set,
// found in the database, says it was taken.
void BackendController::FinishOwedUsernameChangePrice(const std::string& uID) {
    auto take = [uID] {
        if (!instance) return;
        instance->TakeUsernameChangePrice(uID).OnError([](const firebase::RequestException& e) {
            engine::Debug::LogWarning(std::string("the user name change is not paid for yet: ") + e.what());
        });
    };
    if (priceTakeInFlight_ || !engine::PlayerPrefs::HasKey(kPendingPriceBalanceKey)) return take();
    const float sent = engine::PlayerPrefs::GetFloat(kPendingPriceBalanceKey);
    UseCurrentToken();
    db->GetValue("users/" + uID + "/coins")
        .OnSuccess([uID, sent, take](const firebase::Value& value) {
            auto stored = firebase::ValueAsNumber(value);
            if (stored && static_cast<float>(*stored) == sent) {
                if (engine::PlayerPrefs::GetString(kPendingPriceUidKey) == uID) ForgetUsernameChangePrice();
                return;
            }
            take();
        })
        .OnError([](const firebase::RequestException& e) {
            engine::Debug::LogWarning(std::string("the user name change's price is not checked yet: ") + e.what());
        });
}

void BackendController::StoreNewUserInfo(const std::string& uID, const UserData& userData,
                                         std::function<void()> batchedWorks, std::function<void(NewUserFailure)> failed) {
    auto fail = [failed](NewUserFailure why) {
        if (failed) failed(why);
    };
    // Checked up front so a bad name cannot leave a profile without its name records.
    if (Refusal({{"uid", uID}, {"username", userData.Username}})) return fail(NewUserFailure::NotStored);
    UseCurrentToken();
    engine::Ref<BackendController> self = this;
    db->GetJson("users/" + uID + "/info")
        .OnSuccess([self, uID, userData, batchedWorks = std::move(batchedWorks), fail](const std::string& text) {
            engine::Json stored = engine::Json::parse(text, nullptr, false);
            const bool exists = !stored.is_null();
            engine::Debug::Log(exists ? "True" : "False");
            // What an earlier claim of this player wrote before its profile failed to follow
            // holds the name fields only: no profile yet, and its name is let go for the new one.
            std::string leftover;
            if (exists) {
                // A location the menu stored for a player it then sent back to the licence card
                // is no profile either.
                bool namesOnly = stored.is_object();
                if (namesOnly)
                    for (const auto& [key, value] : stored.items())
                        namesOnly = namesOnly && (key == "DisplayName" || key == "Username" || key == "GeoData");
                if (!namesOnly) return fail(NewUserFailure::ProfileExists);
                if (stored.contains("Username") && stored["Username"].is_string()) leftover = stored["Username"];
                if (leftover == userData.Username) leftover.clear();
            }
            if (!self) {
                engine::Debug::LogError("Something wrong happened, error - the database gateway is gone");
                return fail(NewUserFailure::NotStored);
            }
            // The name is claimed before the profile is written: a name taken meanwhile leaves
            // no profile behind that names it.
            self->StoreUsername(uID, userData.Username, leftover)
                .OnSuccess([self, uID, userData, batchedWorks, fail] {
                    if (!self) return fail(NewUserFailure::NotStored);
                    UserData profile = userData;
                    profile.DisplayName = profile.Username;
                    self->UseCurrentToken();
                    self->db->Replace("users/" + uID + "/info", profile)
                        .OnSuccess([batchedWorks] {
                            if (batchedWorks) batchedWorks();
                        })
                        .OnError([fail](const firebase::RequestException& e) {
                            engine::Debug::LogError(std::string("Something wrong happened, error - ") + e.what());
                            fail(NewUserFailure::NotStored);
                        });
                })
                .OnError([fail](const firebase::RequestException& e) {
                    engine::Debug::LogError(std::string("the user name was not claimed: ") + e.what());
                    // The rules refuse a claim of a name that someone holds.
                    bool refused = e.isHttpError() && (e.statusCode() == 401 || e.statusCode() == 403);
                    fail(refused ? NewUserFailure::NameTaken : NewUserFailure::NotStored);
                });
        })
        .OnError([fail](const firebase::RequestException& e) {
            engine::Debug::LogError(std::string("Something wrong happened, error - ") + e.what());
            fail(NewUserFailure::NotStored);
        });
}

// All players share the mp node, each under their own uid, so the entry is merged in as one key.
// RemoveMPStatus deletes that same entry.
NoValueCallback BackendController::StoreMPStatus(const std::string& uID, const std::string& userName) {
    return Checked<NoValueCallback>({{"uid", uID}}, [&](auto& d) { return d.MergeKey("mp", uID, Text(userName)); });
}

NoValueCallback BackendController::RemoveMPStatus(const std::string& uID) {
    return Checked<NoValueCallback>({{"uid", uID}}, [&](auto& d) { return d.Remove("mp/" + uID); });
}

NoValueCallback BackendController::StoreVersion(const GameVersion& gv) {
    return Checked<NoValueCallback>({}, [&](auto& d) { return d.Replace("gameVersion", gv); });
}

// Writes an object with the one field canTest, which GetTestingVersion reads back at
// testing/canTest.
NoValueCallback BackendController::StoreTesting(int canTest) {
    return Checked<NoValueCallback>({}, [&](auto& d) { return d.Replace("testing", engine::Json{{"canTest", canTest}}); });
}

// Deletes the node with everything below it. Each part of the path must be a legal key, so a
// leading, trailing or doubled slash gets the call refused.
NoValueCallback BackendController::RemovePath(const std::string& path) {
    return Checked<NoValueCallback>(PathSegments(path), [&](auto& d) { return d.Remove(path); });
}

// ---- reads

TextCallback BackendController::GetUserData(const std::optional<ZarvoUser>& user) {
    // Only a missing account throws. An account with an empty UID passes this test and is refused
    // by Checked, so it fails through OnError.
    if (!user) throw std::invalid_argument("user cannot be null");
    return Checked<TextCallback>({{"uid", user->UID}}, [&](auto& d) { return d.GetJson("users/" + user->UID + "/info"); });
}

TextCallback BackendController::GetStatistics(const std::string& uID) {
    // Callers face two kinds of failure: an empty uid throws at once, while a malformed one such
    // as "a.b" comes back through OnError.
    if (uID.empty()) throw std::invalid_argument("UID cannot be null");
    return Checked<TextCallback>({{"uid", uID}}, [&](auto& d) { return d.GetJson("users/" + uID + "/statistics"); });
}

ValueCallback BackendController::GetCoins(const std::string& uID) {
    return Checked<ValueCallback>({{"uid", uID}}, [&](auto& d) { return d.GetValue("users/" + uID + "/coins"); });
}

ValueCallback BackendController::GetMultiplayerTicket(const std::string& uID) {
    return Checked<ValueCallback>({{"uid", uID}},
                                  [&](auto& d) { return d.GetValue("users/" + uID + "/multiplayerTicket"); });
}

ValueCallback BackendController::GetSpin(const std::string& uID) {
    return Checked<ValueCallback>({{"uid", uID}}, [&](auto& d) { return d.GetValue("users/" + uID + "/dailySpin"); });
}

ValueCallback BackendController::GetValueQIRO(const std::string& uID) {
    return Checked<ValueCallback>({{"uid", uID}}, [&](auto& d) { return d.GetValue("users/" + uID + "/qiroValue"); });
}

TableCallback<OwnBus> BackendController::GetBuses(const std::string& uID, bool isPremium) {
    return Checked<TableCallback<OwnBus>>({{"uid", uID}}, [&](auto& d) {
        // The template keyword is needed because d is a generic lambda parameter; without it the
        // compiler would read the < as a comparison.
        return d.template GetTable<OwnBus>("users/" + uID + "/" + (isPremium ? "buses/premium" : "buses/normal"));
    });
}

// The selected skin is stored inside each bus record, so reading skins means reading the buses.
TableCallback<OwnBus> BackendController::GetSkins(const std::string& uID, bool isPremium) {
    return GetBuses(uID, isPremium);
}

TableCallback<Props> BackendController::GetProps(const std::string& uID, const std::string& propCategory) {
    return Checked<TableCallback<Props>>({{"uid", uID}, {"prop category", propCategory}}, [&](auto& d) {
        return d.template GetTable<Props>("users/" + uID + "/props/" + propCategory);
    });
}

TableCallback<TerminalRouteObject> BackendController::GetTerminals(const std::string& uID) {
    return Checked<TableCallback<TerminalRouteObject>>({{"uid", uID}}, [&](auto& d) {
        return d.template GetTable<TerminalRouteObject>("users/" + uID + "/terminals");
    });
}

TableCallback<TerminalRouteObject> BackendController::GetRoutes(const std::string& uID, const std::string& terminalId) {
    return Checked<TableCallback<TerminalRouteObject>>({{"uid", uID}, {"terminal id", terminalId}}, [&](auto& d) {
        return d.template GetTable<TerminalRouteObject>("users/" + uID + "/routes/" + terminalId);
    });
}

TableCallback<int> BackendController::GetSeasonBadge(const std::string& uID) {
    return Checked<TableCallback<int>>({{"uid", uID}},
                                       [&](auto& d) { return d.template GetTable<int>("users/" + uID + "/seasons"); });
}

ValueCallback BackendController::ValidatePremiumUser(const std::string& uID, const std::string& seasonID) {
    return Checked<ValueCallback>({{"uid", uID}, {"season id", seasonID}},
                                  [&](auto& d) { return d.GetValue("users/" + uID + "/seasons/" + seasonID); });
}

TextCallback BackendController::GetSeasonPass(const std::string& uID) {
    return Checked<TextCallback>({{"uid", uID}}, [&](auto& d) { return d.GetJson("users/" + uID + "/cs"); });
}

TextCallback BackendController::GetEvent(const std::string& uID, const std::string& eventIndex) {
    return Checked<TextCallback>({{"uid", uID}, {"event index", eventIndex}},
                                 [&](auto& d) { return d.GetJson("users/" + uID + "/ce/" + eventIndex); });
}

TextCallback BackendController::GetSeasonPassExpireDate() {
    return Checked<TextCallback>({}, [](auto& d) { return d.GetJson("CloudControl/seasonExpireDate"); });
}

TextCallback BackendController::ValidateVersion() {
    return Checked<TextCallback>({}, [](auto& d) { return d.GetJson("gameVersion"); });
}

ValueCallback BackendController::GetTestingVersion() {
    return Checked<ValueCallback>({}, [](auto& d) { return d.GetValue("testing/canTest"); });
}

TextCallback BackendController::GetNews() {
    return Checked<TextCallback>({}, [](auto& d) { return d.GetJson("news"); });
}

// Answers true when the name is already taken. The answer can be out of date by the time a name is
// stored, so the claim in StoreUsername is what decides.
FlagCallback BackendController::ValidateUsername(const std::string& username) {
    return Checked<FlagCallback>({{"username", username}}, [&](auto& d) { return d.Exists("usernames/" + username); });
}

// True as soon as anything is stored for the user, even just coins. StoreNewUserInfo asks the
// narrower question of whether the profile exists.
FlagCallback BackendController::ValidateUser(const std::string& uid) {
    return Checked<FlagCallback>({{"uid", uid}}, [&](auto& d) { return d.Exists("users/" + uid); });
}

FlagCallback BackendController::ValidatePath(const std::string& validationPath) {
    return Checked<FlagCallback>(PathSegments(validationPath), [&](auto& d) { return d.Exists(validationPath); });
}

// Reads the record a name claim creates. GetUsernameFromUserId reads the reverse record under
// uids, and StoreUsername writes both.
ValueCallback BackendController::GetUserIdFromUsername(const std::string& username) {
    return Checked<ValueCallback>({{"username", username}}, [&](auto& d) { return d.GetValue("usernames/" + username); });
}

ValueCallback BackendController::GetUsernameFromUserId(const std::string& uid) {
    return Checked<ValueCallback>({{"uid", uid}}, [&](auto& d) { return d.GetValue("uids/" + uid); });
}

ValueCallback BackendController::GetDisplayName(const std::string& uid) {
    return Checked<ValueCallback>({{"uid", uid}},
                                  [&](auto& d) { return d.GetValue("users/" + uid + "/info/DisplayName"); });
}

// Changes only the profile's Username field. The claim, the uid index and the display name are
// left to StoreUsername, and since the name is a value here it is not checked as a key.
NoValueCallback BackendController::UpdateUsername(const std::optional<ZarvoUser>& user, const std::string& username) {
    if (!user) {
        engine::Debug::LogError("User cannot be null");
        throw std::invalid_argument("User cannot be null");
    }
    return Checked<NoValueCallback>({{"uid", user->UID}}, [&](auto& d) {
        return d.Replace("users/" + user->UID + "/info/Username", Text(username));
    });
}

// Static, so an id can be made before any controller exists, for instance to fill in a bus's
// pushID before StoreBus.
std::string BackendController::GetPushID() { return firebase::DatabaseClient::GetPushID(); }

}  // namespace game
