#include "scenes/MenuMultiplayer.h"

#include "engine/media/Texture2D.h"
#include "game/menu/MenuController.h"
#include "game/multiplayer/ChatManager.h"
#include "game/multiplayer/MultiplayerController.h"
#include "game/multiplayer/NetworkController.h"
#include "game/multiplayer/PlayerView.h"
#include "game/multiplayer/RegionView.h"
#include "game/multiplayer/RoomProperties.h"
#include "game/multiplayer/RoomView.h"
#include "game/multiplayer/SkinInitializer.h"
#include "scenes/ListRows.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

GameObject* Screen(GameObject* canvas, const std::string& name) {
    GameObject* panel = ui::Panel(name, canvas, false);
    panel->AddComponent<Image>()->color = Color(0.05f, 0.07f, 0.1f, 1.f);
    return panel;
}

// A notice with one line and an OK button that closes it.
GameObject* Notice(GameObject* parent, const std::string& name, const std::string& line) {
    GameObject* panel = ui::Panel(name, parent, false);
    panel->AddComponent<Image>()->color = Color(0.12f, 0.12f, 0.16f, 1.f);
    ui::Label("Message", panel, line);
    ui::Button("Ok", panel, "OK", [panel] { panel->SetActive(false); });
    return panel;
}

Prefab RegionButton() {
    static auto normal = ui::FlatSprite("normal", Color(0.85f, 0.87f, 0.9f, 1.f));
    static auto selected = ui::FlatSprite("selected", Color(0.93f, 0.76f, 0.25f, 1.f));
    return [](GameObject& root) {
        root.AddComponent<RectTransform>()->set_sizeDelta({520, 40});
        auto* bg = root.AddComponent<Image>();
        auto* button = root.AddComponent<engine::Button>();
        auto* view = root.AddComponent<RegionView>();
        view->bg = bg;
        view->normal = normal;
        view->selected = selected;
        view->regionText = ui::Label("Label", &root);
        view->regionText->color = Color::black();
        view->regionText->raycastTarget = false;
        Ref<RegionView> v = view;
        button->onClick.AddPersistentListener([v] {
            if (v) v->SelectButton();
        });
    };
}

Prefab RoomRow() {
    return [](GameObject& root) {
        root.AddComponent<RectTransform>()->set_sizeDelta({520, 0});
        auto* column = root.AddComponent<VerticalLayoutGroup>();
        column->controlChildSize = true;
        column->fitContent = true;
        auto* view = root.AddComponent<RoomView>();
        GameObject* line = ui::Row("Line", &root, 28);
        view->roomName = ui::Label("Name", line);
        view->playersInRoom = ui::Label("Players", line);
        view->roomStatus = ui::Label("Status", line);
        view->roomType = ui::Label("Type", line);
        view->specialIcon = ui::Panel("Special", &root, false);
        ui::Label("Label", view->specialIcon, "special trip");
        Ref<RoomView> v = view;
        ui::Button("Join", &root, "Join", [v] {
            if (v) v->JoinRoom();
        });
    };
}

Prefab PlayerRow() {
    static auto ready = ui::FlatSprite("ready", Color(0.3f, 0.7f, 0.4f, 1.f));
    static auto notReady = ui::FlatSprite("notReady", Color(0.6f, 0.3f, 0.3f, 1.f));
    return [](GameObject& root) {
        root.AddComponent<RectTransform>()->set_sizeDelta({520, 0});
        auto* column = root.AddComponent<VerticalLayoutGroup>();
        column->controlChildSize = true;
        column->fitContent = true;
        auto* view = root.AddComponent<PlayerView>();
        view->bg = root.AddComponent<Image>();
        view->readySprite = ready;
        view->notReadySprite = notReady;
        GameObject* line = ui::Row("Line", &root, 28);
        view->playerAvatar = ui::Picture("Avatar", line);
        view->playerNameText = ui::Label("Name", line);
        view->busNameText = ui::Label("Bus", line);
        view->statusText = ui::Label("Status", line);
        Ref<PlayerView> v = view;
        view->kickButton = ui::Button("Kick", &root, "Kick", [v] {
                               if (v) v->Kick();
                           })->gameObject();
        view->kickButton->SetActive(false);
    };
}

void BuildCreation(GameObject* mpPanel, MenuController* hub, NetworkController* net,
                   const std::shared_ptr<TerminalObject>& terminals) {
    GameObject* panel = ui::Panel("RoomCreation", mpPanel, false);
    net->roomCreationPanel = panel;
    auto* rp = panel->AddComponent<RoomProperties>();
    rp->gameData = terminals;
    rp->roomNameIF = ui::Field("RoomName", panel, InputField::ContentType::Standard, 20);
    ui::Placeholder(rp->roomNameIF.get(), "Room name");
    GameObject* count = ui::Row("Count", panel, 32);
    ui::Button("Less", count, "-", [rp] { rp->ManagePlayerCount(false); });
    rp->maxPlayerText = ui::Label("Players", count);
    ui::Button("More", count, "+", [rp] { rp->ManagePlayerCount(true); });
    GameObject* mode = ui::Row("Mode", panel, 32);
    ui::Button("Normal", mode, "Normal", [rp] { rp->Btn_SpecialTrip(false); });
    rp->gameModeText = ui::Label("GameMode", mode);
    ui::Button("Special", mode, "Special", [rp] { rp->Btn_SpecialTrip(true); });
    GameObject* options = ui::Row("Options", panel, 32);
    rp->trafficText = ui::Label("Traffic", options);
    auto* mute = ui::Button("Mute", options, "Mute");
    rp->muteUnmuteButton = mute->GetComponent<Image>();
    rp->muteStatus = FindChild(mute->gameObject(), "Label") ? FindChild(mute->gameObject(), "Label")->GetComponent<Text>() : nullptr;
    auto muted = std::make_shared<bool>(false);
    mute->onClick.AddPersistentListener([rp, muted] {
        *muted = !*muted;
        rp->MuteUnmute(*muted);
    });
    for (GameObject* row : {count, mode, options}) ui::Spread(row, 480);  // across the panel, not past it
    GameObject* password = ui::Panel("Password", panel);
    ui::Label("Label", password, "Password (optional)");
    rp->passwordIF = ui::Field("Field", password, InputField::ContentType::Password, 20);
    ui::Placeholder(rp->passwordIF.get(), "Room password");
    rp->passwordField = password;
    net->passwordIF = rp->passwordIF;
    rp->terminalView = TerminalButton(36);
    rp->terminalHolder = ui::Panel("Terminals", panel)->transform();
    rp->routeHolder = ui::Panel("Routes", panel)->transform();
    ui::Button("Create", panel, "Create room", [rp] { rp->CreateRoom(); });
    ui::Button("Back", panel, "Back", [panel, net] {
        panel->SetActive(false);
        if (net->roomBrowser) net->roomBrowser->SetActive(true);
    });
    rp->noSeasonPassWarnPopup = Notice(panel, "NoSeasonPass", "This needs the season pass.");
    hub->roomProperties = rp;
}

void BuildLobby(GameObject* mpPanel, NetworkController* net, const std::shared_ptr<AllBusesScriptable>& buses) {
    GameObject* lobby = ui::Panel("Lobby", mpPanel, false);
    net->lobbyPanel = lobby;
    net->roomNameText = ui::Label("RoomName", lobby);
    GameObject* route = ui::Row("Route", lobby, 28);
    net->startTerminalText = ui::Label("From", route);
    net->endTerminalText = ui::Label("To", route);
    net->playersText = ui::Label("Players", route);
    GameObject* info = ui::Row("Info", lobby, 28);
    ui::Label("TrafficLabel", info, "Traffic");
    net->trafficText = ui::Label("Traffic", info);
    ui::Label("VoiceLabel", info, "Voice");
    net->voiceText = ui::Label("Voice", info);
    net->playerView = PlayerRow();
    net->playerHolder = ui::Panel("PlayerList", lobby)->transform();
    net->buses = buses;
    const Color faces[] = {{0.9f, 0.55f, 0.4f}, {0.45f, 0.7f, 0.9f}, {0.55f, 0.85f, 0.5f}, {0.8f, 0.6f, 0.9f}};
    for (int i = 0; i < 4; ++i) net->allAvatars.push_back(ui::FlatSprite("avatar" + std::to_string(i), faces[i]));
    GameObject* buttons = ui::Row("Buttons", lobby, 36);
    net->startButton = ui::Button("Start", buttons, "Ready", [net] { net->OnStart(); });
    net->readyButtonText = FindChild(net->startButton->gameObject(), "Label")->GetComponent<Text>();
    ui::Button("Leave", buttons, "Leave", [net] { net->LeaveRoom(); });

    GameObject* chat = ui::Panel("Chat", lobby);
    auto* cm = chat->AddComponent<ChatManager>();
    cm->view = chat->AddComponent<rooms::NetView>();
    // The input above the lines: a full room's rows and the lines that come in would push it
    // off the screen.
    GameObject* send = ui::Row("Send", chat, 32);
    cm->chatTextIF = ui::Field("Input", send, InputField::ContentType::Standard, ChatManager::kMaxMessageChars);
    ui::Placeholder(cm->chatTextIF.get(), "Write a message");
    ui::Button("SendButton", send, "Send", [cm] { cm->SendMessageRPC(false); });
    cm->chatHolder = ui::Panel("Lines", chat)->transform();
    cm->chatView = ChatLine();
}

}  // namespace

void BuildMultiplayer(GameObject* canvas, MenuController* hub, const std::shared_ptr<TerminalObject>& terminals,
                      const std::shared_ptr<AllBusesScriptable>& buses) {
    GameObject* modes = FindChild(canvas, "Modes");
    GameObject* holder = ui::Panel("Multiplayer", canvas, true);
    ui::Region(holder, {0, 0}, {0, 0});  // a place for the components: shows nothing itself
    auto* mp = holder->AddComponent<MultiplayerController>();
    auto* net = holder->AddComponent<NetworkController>();
    net->view = holder->AddComponent<rooms::NetView>();
    hub->multiplayerController = mp;
    hub->networkController = net;
    mp->regionOptions = {"Europe", "Tesolund", "USA", "USAWest", "India", "Japan", "SouthAmerica", "Australia"};
    net->terminals = terminals;

    // The entry: the ticket line and the button that goes online.
    GameObject* entry = Screen(canvas, "MultiplayerEntry");
    ui::Label("Title", entry, "Online race");
    mp->ticketCountText = ui::Label("Tickets", entry);
    mp->multiplayerModeBtn = ui::Button("GoOnline", entry, "Go online");
    ui::Button("Back", entry, "Back", [entry] { entry->SetActive(false); });
    if (GameObject* strip = FindChild(canvas, "PlayerStrip"))
        if (GameObject* b = FindChild(strip, "Multiplayer"))
            b->GetComponent<engine::Button>()->onClick.AddPersistentListener([entry, mp] {
                entry->SetActive(true);
                mp->ShowTicketCount();
            });

    GameObject* panel = Screen(canvas, "MultiplayerPanel");
    net->multiplayerPanel = panel;
    net->goDrivePanel = modes;
    net->mainMenuPanel = modes;
    Ref<GameObject> entryRef = entry;
    net->multipleInstance = Notice(canvas, "MultipleInstance", "You are already playing online on another device.");
    net->noRegionAlert = Notice(panel, "NoRegion", "No region is offered.");

    GameObject* select = ui::Panel("ServerSelect", panel);
    net->serverSelect = select;
    ui::Label("Title", select, "Choose a region");
    net->regionButton = RegionButton();
    net->regionHolder = ui::Panel("Regions", select)->transform();
    ui::Button("Join", select, "Join", [hub, entryRef] {
        if (entryRef) entryRef->SetActive(false);
        if (hub->menuUIController) hub->menuUIController->JoinMultiplayer();
    });
    ui::Button("Back", select, "Back", [net] { net->Disconnect(); });

    GameObject* browser = ui::Panel("RoomBrowser", panel, false);
    net->roomBrowser = browser;
    GameObject* head = ui::Row("Head", browser, 28);
    net->regionText = ui::Label("Region", head);
    net->currentPlayerText = ui::Label("Online", head);
    net->pingText = ui::Label("Ping", head);
    ui::Button("Create", browser, "Create a room", [net, browser] {
        browser->SetActive(false);
        if (net->roomCreationPanel) net->roomCreationPanel->SetActive(true);
    });
    net->roomPrefab = RoomRow();
    net->roomsContent = ui::Panel("Rooms", browser)->transform();
    net->noRoomsYet = ui::Panel("NoRooms", browser);
    ui::Label("Label", net->noRoomsYet, "No rooms yet");
    ui::Button("Leave", browser, "Leave", [net] { net->Disconnect(); });

    BuildCreation(panel, hub, net, terminals);
    BuildLobby(panel, net, buses);

    GameObject* pass = ui::Panel("PasswordPanel", panel, false);
    ui::Label("Title", pass, "Password");
    net->privatePasswordIF = ui::Field("Field", pass, InputField::ContentType::Password, 20);
    ui::Placeholder(net->privatePasswordIF.get(), "Room password");
    ui::Button("Join", pass, "Join", [net] { net->JoinPasswordedRoom(); });
    ui::Button("Cancel", pass, "Cancel", [pass] { pass->SetActive(false); });
    net->passwordInputPanel = pass;
    net->wrongPassUI = Notice(panel, "WrongPassword", "Wrong password.");
    net->roomFullPanel = Notice(panel, "RoomFull", "The room is full.");
    net->roomInGamePanel = Notice(panel, "RoomInGame", "The race has already started.");
    net->preimumRoom = Notice(panel, "PremiumRoom", "A special trip needs the season pass.");
    net->kickedPanel = Notice(canvas, "KickedPanel", "You were removed from the room.");

    auto* skins = holder->AddComponent<SkinInitializer>();
    skins->busData = buses;
    skins->view = holder->AddComponent<rooms::NetView>();
}

}  // namespace scenes
