#pragma once
// The normal buses of the bus catalogue, each with its paint skins.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"

namespace game {

enum class FilterOption { None = 0, Continent = 1, Country = 2, Region = 3, City = 4, Age = 5 };

struct Skin {
    std::string skinID;
    std::string skinName;
    int skinPrice = 0;
    std::shared_ptr<engine::Texture2D> skinTexture;  // body
    std::shared_ptr<engine::Texture2D> glassTexture;
};

struct Bus {
    bool isPremium = false;
    std::string busID;
    std::string busName;
    std::string brandName;
    int busPrice = 0;
    std::shared_ptr<engine::Sprite> busIcon;
    FilterOption filterBy = FilterOption::None;
    std::string filterString;
    float topSpeed = 10;
    float acceleration = 10;
    float fuelCapacity = 1;
    float intregity = 1;
    // The body's outside measures in metres, the model's shell made to them; the physics body
    // is one size for every bus.
    float length = 11.5f, width = 2.5f, height = 3.f;
    // Model templates; empty until the scene set-up provides the bus models.
    engine::Prefab showBusPrefab;
    engine::Prefab offlineBusPrefab;
    engine::Prefab mpBusPrefab;
    std::vector<Skin> skins;  // the first is the default skin
};

struct BusData {
    int maxSpeed = 200;         // full scale of the garage's speed bar
    int maxTourqe = 400;        // full scale of the acceleration bar
    int maxFuelCapasity = 100;  // full scale of the fuel bar
    std::vector<Bus> buses;     // garage order
};

// Ids ending in "x" or "X" are kept out of the garage's bus list.
bool ShowsInGarage(const std::string& busID);

}  // namespace game
