#pragma once
// A networked object's handle: its view id, its owner, the remote calls it answers by name and,
// when streaming, its owner's pose sent unreliably 10 to 20 times a second.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "packages/rooms/RoomTypes.h"

namespace rooms {

class RoomClient;

class NetView : public engine::MonoBehaviour {
public:
    using Handler = std::function<void(const CallInfo&, const Args&)>;

    // Scene-placed views set a fixed id below wire::kSceneViewLimit in the scene builder and are
    // registered with RoomClient::RegisterSceneView.
    std::int32_t viewId = 0;
    std::int32_t ownerActor = 0;  // 0: the scene's, owned by nobody
    bool streamPose = false;
    float sendRate = 15.f;        // poses a second of wall-clock time while streaming
    // Another player's object is placed at each pose as it comes; false leaves the moving to a
    // component of the object's own (a smoothed follower).
    bool followPose = true;

    bool IsMine() const;
    RoomClient* Client() const { return client_; }

    // The handler of remote calls of this name on this view.
    void On(const std::string& method, Handler handler) { handlers_[method] = std::move(handler); }
    bool Call(const std::string& method, Target target, Args args);

    // The latest pose of another player's object, as streamed by its owner.
    bool hasRemotePose = false;
    engine::Vector3 remotePosition;
    engine::Quaternion remoteRotation;
    engine::Vector3 remoteVelocity;

    void Update() override;
    void OnDestroy() override;

private:
    friend class RoomClient;
    void Deliver(const CallInfo& info, const std::string& method, const Args& args);
    RoomClient* client_ = nullptr;
    std::map<std::string, Handler> handlers_;
    std::chrono::steady_clock::time_point lastSend_{};
};

}  // namespace rooms
