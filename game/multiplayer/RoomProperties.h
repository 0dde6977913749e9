#pragma once
// The room-creation screen: name, player count, special trip, password, terminal and route,
// and the room's properties sent with the creation.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/player/catalog/TerminalObject.h"

namespace game {

class RoomProperties : public engine::MonoBehaviour {
public:
    std::shared_ptr<TerminalObject> gameData;
    int playerCount = 2;
    bool isSpecialMode = false;
    bool trafficOn = false;
    engine::Ref<engine::InputField> roomNameIF, passwordIF;
    engine::Ref<engine::Text> maxPlayerText, trafficText, gameModeText;
    engine::Prefab terminalView;  // a template whose root carries a TerminalView
    engine::Ref<engine::Transform> terminalHolder, routeHolder;
    engine::Ref<engine::GameObject> passwordField;
    engine::Ref<engine::Image> muteUnmuteButton;
    engine::Color muteColor = engine::Color(0.8f, 0.3f, 0.3f, 1.f), unmuteColor = engine::Color(0.3f, 0.7f, 0.4f, 1.f);
    engine::Ref<engine::Text> muteStatus;
    engine::Ref<engine::GameObject> noSeasonPassWarnPopup;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    void CreateRoom();
    void ManagePlayerCount(bool increaseCount);
    void Btn_SpecialTrip(bool isOn);
    void MuteUnmute(bool isMuted);
    void ShowWarnPopup();
    void InstantiateRoute(const std::string& terminal, const Route& route, int id, bool isExclusive);

    // A fresh room name: "TEST_" and 10..99 when testing, else "ORVA", the day, the second and 0..99.
    static std::string FreshName();

private:
    void ShowCount();
};

}  // namespace game
