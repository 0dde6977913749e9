#include "game/driving/FerryManager.h"

#include <cmath>

#include "engine/core/NumberFormat.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/InfoView.h"
#include "game/multiplayer/RoomSession.h"
#include "game/player/GlobalData.h"
#include "packages/tween/Tweens.h"
#include "packages/vehicle/Vehicle.h"

namespace game {

using namespace engine;

namespace {

vehicle::Vehicle* VehicleOn(Collider* other) {
    return other ? other->gameObject()->GetComponentInParent<vehicle::Vehicle>() : nullptr;
}

void ShowMessage(const std::string& text) {
    if (InfoView::instance) InfoView::instance->ShowInfo(text, InfoType::Normal, true, 5);
}

}  // namespace

bool FerryManager::InRace() { return GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer; }

void FerryManager::Start() {
    if (!FerryAudioSource) FerryAudioSource = GetComponent<AudioSource>();
    if (!pv) pv = GetComponent<rooms::NetView>();
    if (!MotherSceneParent) MotherSceneParent = GameObject::Find(kBackToBusName);
    if (InRace()) ListenToRoom();
}

bool FerryManager::IsTimeLeft(const std::string& text) {
    // Minutes of two or three digits, seconds of two below 60.
    const size_t colon = text.find(':');
    if (colon < 2 || colon > 3 || text.size() != colon + 3) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != colon && (text[i] < '0' || text[i] > '9')) return false;
    return text[colon + 1] < '6';
}

namespace {

// The ferry is the scene's, driven by nobody: any player racing in the room may board it and count
// down, so a call is taken from the players in the room and from nobody else.
bool FromRacer(const rooms::CallInfo& info) {
    if (info.local) return true;
    const rooms::Room* room = RoomSession::Client().CurrentRoom();
    return room && room->GetPlayer(info.senderActor) != nullptr;
}

}  // namespace

void FerryManager::ListenToRoom() {
    if (!pv || !RoomSession::Exists()) return;
    Ref<FerryManager> self(this);
    pv->On("HasEnteredBus", [self](const rooms::CallInfo& info, const rooms::Args& a) {
        if (!self) return;
        if (!a.empty() || !FromRacer(info)) {
            Debug::LogWarning("Refused a ferry boarding from player " + std::to_string(info.senderActor));
            return;
        }
        self->HasEnteredBus();
    });
    pv->On("UpdateTimerUIRPC", [self](const rooms::CallInfo& info, const rooms::Args& a) {
        if (!self) return;
        const auto* text = a.size() == 1 ? std::get_if<std::string>(&a[0]) : nullptr;
        // Shown on every player's message bar: only a time of the countdown's own form.
        if (!text || !IsTimeLeft(*text) || !FromRacer(info)) {
            Debug::LogWarning("Refused a ferry countdown from player " + std::to_string(info.senderActor));
            return;
        }
        self->UpdateTimerUIRPC(*text);
    });
    RoomSession::Client().RegisterSceneView(pv.get());
    Ref<rooms::NetView> view = pv;
    roomCall = [self, view](const std::string& method, const std::vector<std::string>& args) {
        if (!self) return;
        // Out of the room (it was lost on the way) the ferry still runs for this player.
        if (!view || !view->Client() || !view->Client()->InRoom()) return self->RunHere(method, args);
        rooms::Args out(args.begin(), args.end());
        view->Call(method, rooms::Target::All, std::move(out));
    };
}

void FerryManager::Send(const std::string& method, const std::vector<std::string>& args) {
    if (roomCall) return roomCall(method, args);
    RunHere(method, args);
}

void FerryManager::RunHere(const std::string& method, const std::vector<std::string>& args) {
    if (method == "HasEnteredBus") HasEnteredBus();
    if (method == "UpdateTimerUIRPC" && !args.empty()) UpdateTimerUIRPC(args.front());
}

void FerryManager::UpdatePointMove(Transform* A, Transform* B) {
    if (isMoving) return;
    pointA = A;
    pointB = B;
    MoveFerry(A);
}

void FerryManager::MoveFerry(Transform* dest) {
    if (!dest) {
        Debug::LogWarning(gameObject()->name + ": no landing to go to");
        return;
    }
    if (!parkedVehicles.empty()) {
        if (targetedVehicle) d = targetedVehicle->transform()->localPosition();
        KillEngine(true);
    }
    Transform* t = transform();
    float duration = Vector3::Distance(t->position(), dest->position()) / (speed > 0.f ? speed : 1.f);
    tween::Tweens::Kill(t);
    tween::Tweens::Rotate(t, dest->rotation(), duration)->SetEase(tween::Ease::InOutSine);
    Ref<FerryManager> self(this);
    tween::Tweens::Move(t, dest->position(), duration)->SetEase(tween::Ease::InOutSine)->OnComplete([self] {
        if (self) self->KillEngine(false);
    });
}

// Stops or starts every engine on board: an engine already off stays off at departure and every
// one runs again on arrival, whatever it was doing before.
void FerryManager::KillEngine(bool Mov) {
    isMoving = Mov;
    if (!Mov) hasEnteredFirstBus = false;
    for (auto& ref : parkedVehicles) {
        vehicle::Vehicle* v = ref.get();
        if (!v) continue;
        Rigidbody* rb = v->Rigid();
        if (Mov) {
            v->KillEngine();
            v->canControl = false;
            if (rb) {
                rb->constraints = RigidbodyConstraints::FreezePosition;
                rb->interpolation = RigidbodyInterpolation::None;
            }
        } else {
            v->StartEngine();
            v->canControl = true;
            if (rb) {
                rb->constraints = RigidbodyConstraints::None;
                rb->interpolation = RigidbodyInterpolation::Interpolate;
            }
        }
        if (rb) rb->set_velocity(Vector3());
    }
}

void FerryManager::OnTriggerEnter(Collider* other) {
    if (other->gameObject()->layer != kBusLayer || !deck_.Enter(other)) return;
    vehicle::Vehicle* v = VehicleOn(other);
    if (!v) return;
    targetedVehicle = v;
    v->transform()->SetParent(transform());
    parkedVehicles.push_back(v);
    if (!InRace() && !hasEnteredFirstBus) {
        hasEnteredFirstBus = true;
        PlayAudioClip();
        StartTimer(kAloneSeconds);
    } else if (InRace() && !hasEnteredFirstBus && !fuse) {
        Send("HasEnteredBus", {});
    }
}

void FerryManager::OnTriggerStay(Collider* other) {
    if (other->gameObject()->layer != kBusLayer) return;
    fuse = true;
    if (!isMoving) return;
    for (auto& v : parkedVehicles)
        if (v)
            if (auto* rb = v->Rigid()) rb->set_velocity(Vector3());
}

// The vehicle that drives off is the one let go, whichever boarded last; one already gone, or a
// body that never boarded, leaves nothing to let go.
void FerryManager::OnTriggerExit(Collider* other) {
    if (other->gameObject()->layer != kBusLayer || !deck_.Exit(other)) return;
    fuse = false;
    vehicle::Vehicle* v = VehicleOn(other);
    if (!v) return;
    bool parked = false;
    for (auto it = parkedVehicles.begin(); it != parkedVehicles.end();) {
        if (!*it || it->get() == v) {
            parked = parked || it->get() == v;
            it = parkedVehicles.erase(it);
        } else {
            ++it;
        }
    }
    if (!parked) return;
    if (MotherSceneParent) v->transform()->SetParent(MotherSceneParent->transform());
    v->transform()->SetParent(nullptr);
    if (targetedVehicle.get() == v || !targetedVehicle) targetedVehicle = nullptr;
}

void FerryManager::FixedUpdate() {
    if (!isMoving) return;
    for (auto& v : parkedVehicles) {
        if (!v) continue;
        if (targetedVehicle) targetedVehicle->transform()->set_localPosition(d);
        if (auto* rb = v->Rigid()) rb->set_velocity(Vector3());
    }
}

void FerryManager::HasEnteredBus() {
    hasEnteredFirstBus = true;
    PlayAudioClip();
    StartTimer(kRaceSeconds);
}

void FerryManager::StartTimer(float seconds) {
    if (fuse) return;
    _delay = seconds;
    if (!countdown_.IsDone()) StopCoroutine(countdown_);
    countdown_ = StartCoroutine(Countdown());
}

Routine FerryManager::Countdown() {
    while (_delay > 0.f) {
        UpdateTimerUI();
        co_await WaitForSeconds(1.f);
        _delay -= 1.f;
    }
    PlayAudioClip();
    MoveFerry(pointB.get());
}

void FerryManager::UpdateTimerUI() {
    int minutes = static_cast<int>(_delay / 60.f);
    int seconds = static_cast<int>(std::fmod(_delay, 60.f));
    std::string left = NumberFormat::Composite("{0:00}:{1:00}", minutes, seconds);
    if (InRace())
        Send("UpdateTimerUIRPC", {left});
    else
        ShowMessage(NumberFormat::Composite("Ferry leaves in {0:00}:{1:00}", minutes, seconds));
}

void FerryManager::UpdateTimerUIRPC(const std::string& text) { ShowMessage("Ferry leaves in " + text); }

void FerryManager::PlayAudioClip() {
    if (FerryAudioSource && ferryHorn && !FerryAudioSource->isPlaying()) FerryAudioSource->PlayOneShot(ferryHorn);
}

}  // namespace game
