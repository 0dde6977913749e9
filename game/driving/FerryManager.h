#pragma once
// The ferry: called to a landing, it waits there until a bus drives onto its deck, counts down,
// carries every vehicle on board to the other landing with their engines stopped and their
// bodies pinned, and lets them go there.
//
// In an online race the boarding and the countdown's text go to every player in the room as
// the two remote calls "HasEnteredBus" and "UpdateTimerUIRPC" on the ferry's network view;
// `roomCall` is where they leave for the room (while it is unset the sender's own handler runs,
// as the room service runs it for the sender first).
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "game/driving/VehicleTrigger.h"
#include "packages/rooms/NetView.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class FerryManager : public engine::MonoBehaviour {
public:
    static constexpr int kBusLayer = 8;
    static constexpr const char* kBackToBusName = "BackToBus";
    static constexpr float kAloneSeconds = 10.f;
    static constexpr float kRaceSeconds = 30.f;
    // The ferry's network view: one ferry per route scene, at the same id on every player's device.
    static constexpr std::int32_t kViewId = 4;

    float speed = 2.f;
    engine::Ref<engine::Transform> pointA, pointB;
    bool hasEnteredFirstBus = false;
    std::vector<engine::Ref<vehicle::Vehicle>> parkedVehicles;
    bool isMoving = false;
    engine::Ref<engine::GameObject> MotherSceneParent;
    float _delay = 0.f;
    engine::Ref<engine::AudioSource> FerryAudioSource;
    std::shared_ptr<engine::AudioClip> ferryHorn;
    engine::Ref<vehicle::Vehicle> targetedVehicle;
    engine::Ref<rooms::NetView> pv;
    bool fuse = false;
    engine::Vector3 d;

    // Sends a remote call to every player in the room: the method's name and its text arguments.
    std::function<void(const std::string& method, const std::vector<std::string>& args)> roomCall;

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    void UpdatePointMove(engine::Transform* A, engine::Transform* B);
    void MoveFerry(engine::Transform* dest);
    void KillEngine(bool Mov);
    void StartTimer(float seconds);
    void UpdateTimerUI();
    void PlayAudioClip();

    // The two remote calls, as every player in the room runs them.
    void HasEnteredBus();
    void UpdateTimerUIRPC(const std::string& text);

    bool countingDown() const { return !countdown_.IsDone(); }

    // The time left as another player's device may send it: "mm:ss", digits only.
    static bool IsTimeLeft(const std::string& text);

private:
    static bool InRace();
    // In a race: the two calls go out on the network view and come in from the room's players.
    void ListenToRoom();
    void Send(const std::string& method, const std::vector<std::string>& args);
    void RunHere(const std::string& method, const std::vector<std::string>& args);
    engine::Routine Countdown();
    engine::Coroutine countdown_;
    VehicleTrigger deck_;
};

}  // namespace game
