#pragma once
// The bus-look exchange before a race: each player's body and glass pictures reach every other
// client, one player at a time in ascending actor order, and the master then loads the race
// scene for the room. Every step has a time-out, so one silent player cannot hold the room.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Texture2D.h"
#include "game/player/catalog/AllBusesScriptable.h"
#include "packages/rooms/NetView.h"

namespace game {

// The texture copy the exchange sends from.
struct ExtensionMethod {
    // A readable copy of any texture.
    static std::shared_ptr<engine::Texture2D> DeCompress(const engine::Texture2D& source);
};

class SkinInitializer : public engine::MonoBehaviour {
public:
    static inline engine::Ref<SkinInitializer> instance;

    std::shared_ptr<AllBusesScriptable> busData;
    std::shared_ptr<engine::Texture2D> skinTexture, glassTexture;
    std::vector<Bus> busList;
    int busIndex = -1;
    std::vector<int> actorNumbers;
    bool isLoadingGame = false;
    engine::Ref<rooms::NetView> view;
    // Real seconds one step may take: a turn's look, the master's scene load after the looks,
    // the exchange's start after the loading screen.
    float stepTimeoutSeconds = 30;

    static constexpr std::int32_t kViewId = 3;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Init();
    void AskAllToPushSkin();
    void SpecialTripSkin();
    void PushSkin();
    void AddDataRPC(int actorNumber, const std::string& username, const rooms::Bytes& skin, const rooms::Bytes& glass,
                    float dirtAmount);
    void SpecialTripSkinRPC(int actorNumber, const std::string& username, const rooms::Bytes& skin,
                            const rooms::Bytes& glass, float dirtAmount);
    void UpdateLoadingText(const std::string& text);
    void RemoveDataOther(const std::string& username);
    void RemoveDataSelf();
    // The loading screen went up: the exchange must begin within a step.
    void ExpectExchange();

private:
    void SendOwnLook();
    void AfterLook();
    bool AllLooksHeld() const;
    bool HasLook(int actor) const;
    void AskLoad();
    void Progress();
    void OnStepTimeout();
    bool loadAsked_ = false;
    double deadline_ = -1;  // real time of the current step's end; negative: none
};

}  // namespace game
