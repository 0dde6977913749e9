#include "game/menu/TierProp.h"

#include "game/player/BackendController.h"
#include "game/player/Global.h"

namespace game {

namespace {

std::vector<Props>* OwnedList(ControllerGarage::ItemType type) {
    using T = ControllerGarage::ItemType;
    switch (type) {
        case T::Paint: return &Global::ownedPaints;
        case T::Steering: return &Global::ownedSteering;
        case T::Wheel: return &Global::ownedWheels;
        case T::Horn: return &Global::ownedHorns;
        case T::Light: return &Global::ownedLights;
        case T::Charm: return &Global::ownedCharms;
        case T::Bumper: return &Global::ownedBumpers;
        default: return nullptr;
    }
}

}  // namespace

void TierProp::ClaimBtn() {
    propsList = OwnedList(type);
    std::string category = ControllerGarage::CategoryName(type);
    if (!propsList || category.empty()) {
        engine::Debug::LogError("a prop tier names no accessory category");
        return;
    }
    if (!BackendController::instance) return;
    Props props;
    props.itemId = id;
    props.pushID = BackendController::GetPushID();
    std::vector<Props>* list = propsList;
    BackendController::instance->StoreProps(Uid(), category, props).OnSuccess([list, props] {
        list->push_back(props);
        engine::Debug::Log("props stored");
    });
}

}  // namespace game
