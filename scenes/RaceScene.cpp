#include "scenes/RaceScene.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/CanvasScaler.h"
#include "game/driving/GameUIController.h"
#include "game/multiplayer/ChatManager.h"
#include "game/multiplayer/MultiplayerTrigger.h"
#include "game/multiplayer/NetworkBusInitializer.h"
#include "game/multiplayer/RaceManager.h"
#include "game/multiplayer/RacerPositionController.h"
#include "game/multiplayer/RoomSession.h"
#include "game/multiplayer/WaiterView.h"
#include "game/player/catalog/CatalogLoader.h"
#include "packages/rooms/NetView.h"
#include "scenes/ListRows.h"
#include "scenes/RouteScenes.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

Prefab NetworkedBus(const Bus& bus) {
    Prefab driven = DrivenBusTemplate(bus);
    return [driven](GameObject& root) {
        driven(root);
        auto* view = root.AddComponent<rooms::NetView>();
        view->streamPose = true;
        root.AddComponent<NetworkBusInitializer>();
    };
}

void Finish(const std::string& name, const std::string& terminalId, Vector3 at, float yaw, float width) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(at + Vector3(0, 3.f, 0));
    go->transform()->set_rotation(Quaternion::Euler(Vector3(0, yaw, 0)));
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {std::max(width, 16.f), 6.f, std::max(width, 16.f)};
    go->AddComponent<MultiplayerTrigger>()->terminalId = terminalId;
}

}  // namespace

void BuildRaceParts(const RouteWorld& w) {
    auto buses = CatalogLoader::Buses();
    auto& client = RoomSession::Client();
    for (const Bus& b : RaceManager::AllOf(*buses)) client.RegisterTemplate(RaceManager::TemplateName(b.busID), NetworkedBus(b));

    // Above the driving screen: the waiting screen and the result stand in front of its controls,
    // and the chat is within a finger's reach.
    GameObject* canvas = ui::Canvas("RaceCanvas", 11);
    // Scaled as the driving screen is, so its corners and the race's stay clear of each other.
    canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;
    GameObject* race = GameObject::Create("Race");
    auto* manager = race->AddComponent<RaceManager>();
    manager->busData = buses;
    auto* places = race->AddComponent<RacerPositionController>();

    GameObject* waiting = ui::Panel("Waiting", canvas);
    waiting->AddComponent<Image>()->color = Color(0.05f, 0.07f, 0.1f, 0.85f);
    ui::Label("Title", waiting, "Waiting for the other drivers");
    auto* waiter = waiting->AddComponent<WaiterView>();
    waiter->playersCountText = ui::Label("Count", waiting);
    waiter->isWaiting = true;

    GameObject* overlay = ui::Panel("Overlay", canvas, false);
    ui::Region(overlay, {0, 0}, {1, 1});
    overlay->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
    places->overlay = overlay;
    GameObject* result = ui::Panel("RaceFinished", canvas, false);
    result->AddComponent<Image>()->color = Color(0.05f, 0.07f, 0.1f, 1.f);
    ui::Label("Title", result, "Race finished");
    GameObject* place = ui::Row("Place", result, 32);
    ui::Label("Label", place, "Place");
    places->positionText = ui::Label("Position", place);
    places->rewardText = ui::Label("Reward", result);
    places->bonusText = ui::Label("Bonus", result);
    places->totalRewardText = ui::Label("Total", result);
    ui::Button("Claim", result, "Claim", [manager] { manager->ClaimReward(); });
    ui::Button("Claim2x", result, "Claim 2x", [manager] { manager->ClaimDoubleReward(); });
    places->racefinishedPanel = result;

    // Under the driving screen's message lines, above the start button.
    GameObject* alerts = ui::Panel("Alerts", canvas);
    ui::Place(alerts, {0.5f, 1}, {0, -236}, {520, 100});  // pinned by its top's middle: its lines come in centred
    alerts->GetComponent<VerticalLayoutGroup>()->padding = 0;
    alerts->GetComponent<VerticalLayoutGroup>()->spacing = 2;
    places->alertHolder = alerts->transform();
    places->alert = [](GameObject& root) {
        root.AddComponent<RectTransform>()->set_sizeDelta({520, 24});
        root.AddComponent<Text>();
    };

    // The left side under the driving screen's top row, above the steering controls; the input
    // above the lines, which grow downwards as they come in.
    constexpr float kChatWidth = 300;
    GameObject* chat = ui::Panel("Chat", canvas);
    chat->GetComponent<VerticalLayoutGroup>()->padding = 0;
    chat->GetComponent<VerticalLayoutGroup>()->spacing = 4;
    auto* cm = chat->AddComponent<ChatManager>();
    cm->view = chat->AddComponent<rooms::NetView>();
    cm->chatHolder = ui::Panel("Lines", chat)->transform();
    cm->chatView = ChatLine(kChatWidth);
    GameObject* send = ui::Row("Send", chat, 32);
    send->transform()->SetAsFirstSibling();
    cm->chatTextIF = ui::Field("Input", send, InputField::ContentType::Standard, ChatManager::kMaxMessageChars);
    ui::Placeholder(cm->chatTextIF.get(), "Write a message");
    auto* sendButton = ui::Button("SendButton", send, "Send", [cm] { cm->SendMessageRPC(true); });
    const float buttonWidth = 72, gap = send->GetComponent<HorizontalLayoutGroup>()->spacing;
    sendButton->GetComponent<RectTransform>()->set_sizeDelta({buttonWidth, 32});
    cm->chatTextIF->GetComponent<RectTransform>()->set_sizeDelta({kChatWidth - buttonWidth - gap, 32});
    // Placed once its content is in: what is made under a panel pinned by its corner starts
    // off its middle.
    ui::Place(chat, {0, 1}, {20, -96}, {kChatWidth, 216});
    // The driving screen's CHAT button shows and hides it.
    if (auto* hud = FindObjectOfType<GameUIController>()) hud->chatUI = chat;

    Finish("Finish_" + w.terminalId, w.terminalId, w.spawn.position, w.spawn.yaw, w.roadWidth * 2);
    Finish("Finish_" + w.routeId, w.routeId, w.destinationStop.volume.center, w.destinationStop.volume.yaw,
           std::max(w.roadWidth * 2, w.destinationStop.volume.size.x));
}

}  // namespace scenes
