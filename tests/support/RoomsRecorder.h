#pragma once
// Records a RoomClient's callbacks as short lines ("joined", "entered 2", "left 1", ...) so a
// test can wait for one and check their order.
#include <algorithm>
#include <string>
#include <vector>

#include "packages/rooms/RoomClient.h"

namespace citybus::test {

class RoomsRecorder : public rooms::RoomCallbacks {
public:
    explicit RoomsRecorder(rooms::RoomClient& c) : client(c) { client.AddCallbackTarget(this); }
    ~RoomsRecorder() override { client.RemoveCallbackTarget(this); }

    bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    bool SawPrefix(const std::string& prefix) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    void OnConnectedToServer() override { lines.push_back("connected"); }
    void OnDisconnected(rooms::Cause c) override {
        lines.push_back(std::string("disconnected ") + rooms::wire::CauseName(c));
        cause = c;
    }
    void OnJoinedLobby() override { lines.push_back("lobby"); }
    void OnRoomListUpdate(const std::vector<rooms::RoomInfo>& rooms) override {
        for (const auto& r : rooms) {
            lines.push_back("list " + r.name + (r.removed ? " removed" : ""));
            listed.push_back(r);
        }
    }
    void OnLobbyStatisticsUpdate() override { lines.push_back("stats"); }
    void OnCreatedRoom() override { lines.push_back("created"); }
    void OnCreateRoomFailed(rooms::Error e, const std::string&) override {
        lines.push_back(std::string("create failed ") + rooms::wire::ErrorName(e));
        error = e;
    }
    void OnJoinedRoom() override { lines.push_back("joined"); }
    void OnJoinRoomFailed(rooms::Error e, const std::string&) override {
        lines.push_back(std::string("join failed ") + rooms::wire::ErrorName(e));
        error = e;
    }
    void OnLeftRoom() override { lines.push_back("left room"); }
    void OnPlayerEnteredRoom(const rooms::Player& p) override { lines.push_back("entered " + std::to_string(p.actorNumber)); }
    void OnPlayerLeftRoom(const rooms::Player& p) override { lines.push_back("left " + std::to_string(p.actorNumber)); }
    void OnMasterClientSwitched(const rooms::Player& p) override { lines.push_back("master " + std::to_string(p.actorNumber)); }
    void OnRoomPropertiesUpdate(const rooms::Props& props) override {
        for (const auto& [k, v] : props) lines.push_back("room " + k + "=" + v);
    }
    void OnPlayerPropertiesUpdate(const rooms::Player& p, const rooms::Props& props) override {
        for (const auto& [k, v] : props) lines.push_back("player " + std::to_string(p.actorNumber) + " " + k + "=" + v);
    }
    void OnRoomClosed() override { lines.push_back("closed"); }
    void OnOperationFailed(rooms::wire::Type, rooms::Error e, const std::string&) override {
        lines.push_back(std::string("refused ") + rooms::wire::ErrorName(e));
        error = e;
    }

    rooms::RoomClient& client;
    std::vector<std::string> lines;
    std::vector<rooms::RoomInfo> listed;
    rooms::Cause cause = rooms::Cause::None;
    rooms::Error error = rooms::Error::None;
};

}  // namespace citybus::test
