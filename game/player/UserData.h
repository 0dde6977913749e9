#pragma once
#include <string>

#include "engine/core/Json.h"
#include "game/player/IpData.h"

namespace game {

// The profile at users/<uid>/info. An empty text stands for a value never set.
struct UserData {
    IpData GeoData;
    std::string Email;
    std::string Username;
    std::string DisplayName;
    std::string LicenseID;
    std::string Gender;  // the nationality picked on the licence card
    std::string DOB;
    int Status = 0;
    std::string DisplayPictureUrl;
    int Age = 0;
    int AvatarIndex = 0;
};
CITYBUS_JSON_FIELDS(UserData, GeoData, Email, Username, DisplayName, LicenseID, Gender, DOB, Status,
                    DisplayPictureUrl, Age, AvatarIndex)

}  // namespace game
