#pragma once
// The house videos kept on the device: three file slots per kind in the persistent data folder,
// filled from one download address, each video replaced after 30 starts. The slots and their
// start counts live in "Ad_Data.uwu".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/media/VideoClip.h"

namespace game::houseads {

class Backend : public engine::MonoBehaviour {
public:
    enum class AdType { Banner = 0, Interstitial = 1, Rewarded = 2 };

    struct AdData {
        AdType adType = AdType::Banner;
        std::string path;
        int watchCount = 0;
    };

    struct Data {
        std::vector<AdData> banner;
        std::vector<AdData> interstitial;
        std::vector<AdData> rewarded;
    };

    static constexpr int kSlots = 3;
    static constexpr int kMaxWatchCount = 30;
    static constexpr const char* kStateFile = "Ad_Data.uwu";
    // The download address, one for both kinds.
    static std::string VideoUrlSetting();

    std::string rewardedAdFilePath;
    std::string interstitialAdFilePath;
    std::string bannerAdFilePath;
    std::shared_ptr<engine::VideoClip> clip;
    Data data;
    // The controller's note of this part's initialisation.
    std::function<void()> initialized;

    void Initialize();
    void LoadReward();
    void LoadInterstatial();
    void LoadBanner() {}
    bool IsReadyReward() const;
    bool IsReadyInterstatial() const;
    bool IsReadyBanner() const { return false; }
    std::shared_ptr<engine::Sprite> GetBannerSprite() const { return nullptr; }
    std::string GetPathRewarded() const;
    std::string GetPathInterstitial() const;

    // A video of that kind has started.
    void IncreaseAdWatchCount(AdType adType);
    // The first slot's video could not be played: its file goes and a fresh one is fetched.
    void RotateOut(AdType adType);

    std::string GetPathToSaveFile(AdType adType) const;
    void SaveJsonData() const;
    void LoadJsonData();
    void Log(const std::string& msg, bool isError) const;

    // The file a slot of a kind always uses, whatever the state file says.
    std::string SlotPath(AdType adType, int slot) const;

private:
    std::vector<AdData>& Slots(AdType adType);
    const std::vector<AdData>& Slots(AdType adType) const;
    const std::string& FileName(AdType adType) const;
    Data DefaultData() const;
    bool ParseState(const std::string& text, Data& out) const;
    void Download(AdType adType);
};

}  // namespace game::houseads
