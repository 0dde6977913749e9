#include "game/multiplayer/SkinInitializer.h"

#include <algorithm>
#include <optional>

#include "game/menu/MenuController.h"
#include "game/menu/MenuHooks.h"
#include "game/multiplayer/NetworkController.h"
#include "game/multiplayer/RoomSession.h"
#include "game/multiplayer/SkinPicture.h"
#include "game/player/GlobalData.h"
#include "game/shared/LoadingScreen.h"
#include "game/shared/Waiter.h"

namespace game {

using namespace engine;

namespace {

void OverlayText(const std::string& text) {
    if (LoadingScreen::instance) LoadingScreen::instance->UpdateText(text);
}

std::vector<int> RoomActors() {
    std::vector<int> actors;
    if (const rooms::Room* room = RoomSession::Client().CurrentRoom())
        for (const auto& [actor, player] : room->players) actors.push_back(actor);
    std::sort(actors.begin(), actors.end());
    return actors;
}

int OwnActor() { return RoomSession::Client().LocalPlayer().actorNumber; }

rooms::Bytes Encode(const std::shared_ptr<Texture2D>& texture) {
    if (!texture) return {};
    auto copy = ExtensionMethod::DeCompress(*texture);
    if (!copy) return {};
    const std::vector<std::uint8_t> jpeg = copy->EncodeToJPG(75);
    return rooms::Bytes(jpeg.begin(), jpeg.end());
}

std::vector<std::uint8_t> Unsigned(const rooms::Bytes& bytes) { return std::vector<std::uint8_t>(bytes.begin(), bytes.end()); }

// Argument readers that refuse a call of the wrong shape instead of throwing.
template <class T>
const T* Arg(const rooms::Args& args, size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}

// A fraction that is a whole number (a spotless bus's 0) may travel as an integer.
std::optional<double> Number(const rooms::Args& args, size_t i) {
    if (const auto* d = Arg<double>(args, i)) return *d;
    if (const auto* n = Arg<std::int64_t>(args, i)) return static_cast<double>(*n);
    return std::nullopt;
}

}  // namespace

void SkinInitializer::Awake() {
    if (instance && instance.get() != this) {
        Object::Destroy(this);
        return;
    }
    instance = this;
    MenuHooks::initSkins = [] {
        if (instance) instance->Init();
    };
}

void SkinInitializer::Start() {
    if (!view) return;
    view->viewId = kViewId;
    Ref<SkinInitializer> self = this;
    view->On("PushSkin", [self](const rooms::CallInfo&, const rooms::Args&) {
        if (self) self->PushSkin();
    });
    view->On("UpdateLoadingText", [self](const rooms::CallInfo&, const rooms::Args& a) {
        if (self && Arg<std::string>(a, 0)) self->UpdateLoadingText(*Arg<std::string>(a, 0));
    });
    auto look = [self](bool special) {
        return [self, special](const rooms::CallInfo& info, const rooms::Args& a) {
            if (!self) return;
            const auto* actor = Arg<std::int64_t>(a, 0);
            const auto* name = Arg<std::string>(a, 1);
            const auto* skin = Arg<rooms::Bytes>(a, 2);
            const auto* glass = Arg<rooms::Bytes>(a, 3);
            const std::optional<double> dirt = Number(a, 4);
            // The look is the sender's own: the service stamps who sent it.
            if (!actor || !name || !skin || !glass || !dirt || (!info.local && *actor != info.senderActor)) {
                Debug::LogWarning("Refused a bus look of the wrong shape");
                return;
            }
            if (special)
                self->SpecialTripSkinRPC(static_cast<int>(*actor), *name, *skin, *glass, static_cast<float>(*dirt));
            else
                self->AddDataRPC(static_cast<int>(*actor), *name, *skin, *glass, static_cast<float>(*dirt));
        };
    };
    view->On("AddDataRPC", look(false));
    view->On("SpecialTripSkinRPC", look(true));
    RoomSession::Client().RegisterSceneView(view.get());
}

void SkinInitializer::OnDestroy() {
    if (instance.get() == this) {
        instance = nullptr;
        MenuHooks::initSkins = nullptr;
    }
}

void SkinInitializer::Update() {
    if (deadline_ >= 0 && Time::realtimeSinceStartup > deadline_) {
        deadline_ = -1;
        OnStepTimeout();
    }
}

void SkinInitializer::Progress() { deadline_ = Time::realtimeSinceStartup + stepTimeoutSeconds; }

void SkinInitializer::ExpectExchange() { Progress(); }

void SkinInitializer::Init() {
    isLoadingGame = false;
    busList.clear();
    if (busData && busData->normalBusSO) busList = busData->normalBusSO->buses;
    if (busData && busData->premiumBusSO)
        for (const auto& pack : busData->premiumBusSO->buses) busList.push_back(pack.packBus);
    const std::string id = GlobalData::GetSelectedBusID();
    busIndex = -1;
    for (size_t i = 0; i < busList.size(); ++i)
        if (busList[i].busID == id) {
            busIndex = static_cast<int>(i);
            break;
        }
    if (busIndex < 0) return;
    const Bus& bus = busList[static_cast<size_t>(busIndex)];
    if (!bus.skins.empty()) {
        skinTexture = bus.skins.front().skinTexture;
        glassTexture = bus.skins.front().glassTexture;
    }
    for (const BusCustomSkin& custom : GlobalData::customSkins) {
        if (custom.cutsomSkinBusId != id) continue;
        if (custom.bodyTexture) skinTexture = custom.bodyTexture;
        if (custom.glassTexture) glassTexture = custom.glassTexture;
        break;
    }
}

std::shared_ptr<Texture2D> ExtensionMethod::DeCompress(const Texture2D& source) {
    auto copy = std::make_shared<Texture2D>(source.width(), source.height(), TextureFormat::RGBA32, false);
    const auto& px = source.DevicePixels();
    std::vector<Color32> colors(static_cast<size_t>(source.width()) * source.height());
    for (size_t i = 0; i < colors.size() && i * 4 + 3 < px.size(); ++i)
        colors[i] = Color32{px[i * 4], px[i * 4 + 1], px[i * 4 + 2], px[i * 4 + 3]};
    copy->SetPixels32(colors);
    copy->Apply();
    return copy;
}

void SkinInitializer::AskAllToPushSkin() {
    if (view) view->Call("PushSkin", rooms::Target::All, {});
}

void SkinInitializer::PushSkin() {
    isLoadingGame = true;
    loadAsked_ = false;
    actorNumbers = RoomActors();
    auto own = std::find(actorNumbers.begin(), actorNumbers.end(), OwnActor());
    GlobalData::playerIndex = own == actorNumbers.end() ? 0 : static_cast<int>(own - actorNumbers.begin());
    Progress();
    // A master's client may send its own look before its "PushSkin", so looks may already be
    // held here: the turn is taken from what has arrived.
    AfterLook();
}

void SkinInitializer::SendOwnLook() {
    auto& client = RoomSession::Client();
    if (!client.InRoom() || !view) return;
    view->Call("UpdateLoadingText", rooms::Target::Others, {std::string("Loading data of ") + client.NickName()});
    OverlayText("Your data is loading...");
    view->Call("AddDataRPC", rooms::Target::All,
               {static_cast<std::int64_t>(OwnActor()), client.NickName(), Encode(skinTexture), Encode(glassTexture),
                static_cast<double>(GlobalData::GetDirtData())});
}

bool SkinInitializer::HasLook(int actor) const {
    const std::string id = std::to_string(actor);
    return std::any_of(GlobalData::skin.begin(), GlobalData::skin.end(),
                       [&](const SkinDataTransfer& s) { return s.userName == id; });
}

bool SkinInitializer::AllLooksHeld() const {
    return std::all_of(actorNumbers.begin(), actorNumbers.end(), [&](int a) { return HasLook(a); });
}

void SkinInitializer::AddDataRPC(int actorNumber, const std::string& username, const rooms::Bytes& skin,
                                 const rooms::Bytes& glass, float dirtAmount) {
    if (HasLook(actorNumber)) return;
    SkinDataTransfer look;
    look.userName = std::to_string(actorNumber);
    // A picture that is too large or no picture is dropped: that bus keeps its own paint.
    const std::string from = username + " (" + look.userName + ")";
    if (std::string why = SkinPicture::Check(Unsigned(skin)); why.empty()) look.skinTex = Unsigned(skin);
    else if (!skin.empty()) Debug::LogWarning("Refused the bus picture of " + from + ": " + why);
    if (std::string why = SkinPicture::Check(Unsigned(glass)); why.empty()) look.glassTex = Unsigned(glass);
    else if (!glass.empty()) Debug::LogWarning("Refused the bus picture of " + from + ": " + why);
    look.dirtValue = dirtAmount;
    GlobalData::skin.push_back(std::move(look));
    OverlayText("Data loaded of " + username);
    Progress();
    AfterLook();
}

void SkinInitializer::AfterLook() {
    if (!isLoadingGame) return;  // a look before "PushSkin" waits for it
    int held = 0;
    for (int a : actorNumbers) held += HasLook(a) ? 1 : 0;
    if (AllLooksHeld()) {
        AskLoad();
    } else if (static_cast<size_t>(held) < actorNumbers.size() && actorNumbers[static_cast<size_t>(held)] == OwnActor() &&
               !HasLook(OwnActor())) {
        SendOwnLook();
    }
    if (LoadingScreen::instance) LoadingScreen::instance->UpdateProgress(held, static_cast<int>(actorNumbers.size()));
}

void SkinInitializer::AskLoad() {
    OverlayText("Loading game...");
    if (loadAsked_) return;
    loadAsked_ = true;
    if (!RoomSession::Client().IsMasterClient()) return;
    Waiter::Wait(1.f, [] {
        if (MenuController::instance && MenuController::instance->networkController)
            MenuController::instance->networkController->LoadGame();
    });
}

void SkinInitializer::SpecialTripSkin() {
    auto& client = RoomSession::Client();
    if (!client.InRoom() || !view) return;
    actorNumbers = RoomActors();
    view->Call("UpdateLoadingText", rooms::Target::All, {std::string("Loading skin data...")});
    view->Call("SpecialTripSkinRPC", rooms::Target::All,
               {static_cast<std::int64_t>(OwnActor()), client.NickName(), Encode(skinTexture), Encode(glassTexture),
                static_cast<double>(GlobalData::GetDirtData())});
}

void SkinInitializer::SpecialTripSkinRPC(int actorNumber, const std::string& username, const rooms::Bytes& skin,
                                         const rooms::Bytes& glass, float dirtAmount) {
    GlobalData::isSpecialTrip = true;
    isLoadingGame = true;
    std::vector<int> actors = RoomActors();
    auto own = std::find(actors.begin(), actors.end(), OwnActor());
    GlobalData::playerIndex = own == actors.end() ? 0 : static_cast<int>(own - actors.begin());
    if (HasLook(actorNumber)) return;
    actorNumbers = {actorNumber};
    loadAsked_ = false;
    AddDataRPC(actorNumber, username, skin, glass, dirtAmount);
    Debug::Log("Loading game...");
    if (LoadingScreen::instance)
        LoadingScreen::instance->UpdateProgress(static_cast<int>(actors.size()), static_cast<int>(actors.size()));
}

void SkinInitializer::UpdateLoadingText(const std::string& text) { OverlayText(text); }

void SkinInitializer::RemoveDataOther(const std::string& username) {
    auto it = std::find_if(GlobalData::skin.begin(), GlobalData::skin.end(),
                           [&](const SkinDataTransfer& s) { return s.userName == username; });
    if (it != GlobalData::skin.end()) {
        GlobalData::skin.erase(it);
        Debug::Log("skin data removed of user_" + username);
    }
    int actor = 0;
    try {
        actor = std::stoi(username);
    } catch (const std::exception&) {
        return;
    }
    std::erase(actorNumbers, actor);
    if (!isLoadingGame || actorNumbers.empty()) return;
    Progress();
    AfterLook();
}

void SkinInitializer::RemoveDataSelf() { GlobalData::skin.clear(); }

void SkinInitializer::OnStepTimeout() {
    auto& client = RoomSession::Client();
    if (!client.InRoom()) return;
    if (isLoadingGame && !AllLooksHeld() && client.IsMasterClient()) {
        // The player whose turn it is stays silent: it leaves the room, and the turn moves on.
        for (int a : actorNumbers)
            if (!HasLook(a)) {
                Debug::LogWarning("No bus look from player " + std::to_string(a) + " in time; it leaves the room");
                if (a == OwnActor()) break;
                client.CloseConnection(a);
                Progress();
                return;
            }
    }
    // The exchange or the race load never came: this player leaves rather than wait for ever.
    Debug::LogWarning("The race did not start in time; leaving the room");
    isLoadingGame = false;
    if (MenuController::instance && MenuController::instance->networkController)
        MenuController::instance->networkController->LeaveRoom();
}

}  // namespace game
