#include "game/ads/house/Backend.h"

#include <filesystem>
#include <set>

#include "engine/core/FileUtil.h"
#include "engine/core/NumberFormat.h"
#include "engine/net/WebRequest.h"
#include "game/GameSettings.h"

namespace game::houseads {

using namespace engine;
namespace fs = std::filesystem;

std::string Backend::VideoUrlSetting() { return GameSettings::GetString("houseAdVideoUrl", ""); }

void Backend::Initialize() {
    rewardedAdFilePath = "cachedVidReward.mp4";
    interstitialAdFilePath = "cachedVidInterstatial.mp4";
    bannerAdFilePath = "cachedImageBanner.png";
    std::error_code ec;
    fs::create_directories(Application::persistentDataPath(), ec);
    LoadJsonData();
    if (initialized) initialized();
    Log("Backend Initialized", false);
}

const std::string& Backend::FileName(AdType adType) const {
    switch (adType) {
        case AdType::Rewarded: return rewardedAdFilePath;
        case AdType::Interstitial: return interstitialAdFilePath;
        default: return bannerAdFilePath;
    }
}

namespace {

std::string SlotFileName(int slot, const std::string& kindFile) {
    return engine::NumberFormat::Composite("{0}_{1}", slot, kindFile);
}

}  // namespace

std::string Backend::SlotPath(AdType adType, int slot) const {
    return (fs::path(Application::persistentDataPath()) / SlotFileName(slot, FileName(adType))).string();
}

std::vector<Backend::AdData>& Backend::Slots(AdType adType) {
    return adType == AdType::Rewarded ? data.rewarded : adType == AdType::Interstitial ? data.interstitial : data.banner;
}
const std::vector<Backend::AdData>& Backend::Slots(AdType adType) const {
    return const_cast<Backend*>(this)->Slots(adType);
}

Backend::Data Backend::DefaultData() const {
    Data d;
    for (int i = 0; i < kSlots; ++i) {
        d.banner.push_back({AdType::Banner, SlotPath(AdType::Banner, i), 0});
        d.interstitial.push_back({AdType::Interstitial, SlotPath(AdType::Interstitial, i), 0});
        d.rewarded.push_back({AdType::Rewarded, SlotPath(AdType::Rewarded, i), 0});
    }
    return d;
}

// The stored paths only say which slot file sits where in the rotation: each must name one of
// its kind's three slot files, once. The path used is rebuilt from that, so a tampered state
// file cannot send a delete or a write anywhere else.
bool Backend::ParseState(const std::string& text, Data& out) const {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    const std::pair<const char*, AdType> kinds[] = {
        {"banner", AdType::Banner}, {"interstitial", AdType::Interstitial}, {"rewarded", AdType::Rewarded}};
    for (const auto& [key, kind] : kinds) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_array() || it->size() != kSlots) return false;
        std::set<int> seen;
        std::vector<AdData>& slots = kind == AdType::Rewarded       ? out.rewarded
                                     : kind == AdType::Interstitial ? out.interstitial
                                                                    : out.banner;
        slots.clear();
        for (const auto& slot : *it) {
            if (!slot.is_object()) return false;
            auto type = slot.find("adType"), path = slot.find("path"), count = slot.find("watchCount");
            if (type == slot.end() || !type->is_number_integer() || type->get<int>() != static_cast<int>(kind))
                return false;
            if (path == slot.end() || !path->is_string()) return false;
            if (count == slot.end() || !count->is_number_integer() || count->get<long long>() < 0 ||
                count->get<long long>() > 1000000)
                return false;
            const std::string name = fs::path(path->get<std::string>()).filename().string();
            int index = -1;
            for (int i = 0; i < kSlots; ++i)
                if (name == SlotFileName(i, FileName(kind))) index = i;
            if (index < 0 || !seen.insert(index).second) return false;
            slots.push_back({kind, SlotPath(kind, index), count->get<int>()});
        }
    }
    return true;
}

void Backend::LoadJsonData() {
    const std::string file = (fs::path(Application::persistentDataPath()) / kStateFile).string();
    std::string text;
    Data parsed;
    if (fs::exists(file) && ReadFile(file, text) && ParseState(text, parsed)) {
        data = std::move(parsed);
        return;
    }
    const bool existed = fs::exists(file);
    data = DefaultData();
    if (existed) {
        Log("Ad data could not be read; starting again", true);
        SaveJsonData();
    }
}

void Backend::SaveJsonData() const {
    Json j = Json::object();
    auto slots = [](const std::vector<AdData>& list) {
        Json a = Json::array();
        for (const auto& s : list)
            a.push_back(Json{{"adType", static_cast<int>(s.adType)}, {"path", s.path}, {"watchCount", s.watchCount}});
        return a;
    };
    j["banner"] = slots(data.banner);
    j["interstitial"] = slots(data.interstitial);
    j["rewarded"] = slots(data.rewarded);
    std::error_code ec;
    fs::create_directories(Application::persistentDataPath(), ec);
    if (!WriteFileAtomic((fs::path(Application::persistentDataPath()) / kStateFile).string(), j.dump(4)))
        Log("Ad data could not be saved", true);
}

void Backend::LoadReward() { Download(AdType::Rewarded); }
void Backend::LoadInterstatial() { Download(AdType::Interstitial); }

void Backend::Download(AdType adType) {
    if (clip) return;
    const std::string url = VideoUrlSetting();
    if (url.empty()) {
        Log("Ad could not load. Error: no house-ad video address is set", true);
        return;
    }
    try {
        auto request = WebRequest::Get(url);
        request->timeout = 60;
        Ref<Backend> self(this);
        request->completed.push_back([self, adType](WebRequest& r) {
            if (!self || r.isNetworkError() || r.isHttpError()) return;
            const std::string target = self->GetPathToSaveFile(adType);
            if (!WriteFileAtomic(target, r.downloadHandler.text)) {
                self->Log("Ad could not be saved to " + target, true);
                return;
            }
            self->Log(adType == AdType::Rewarded ? "Reward ad loaded" : "Interstatial ad downloaded", false);
        });
        request->SendWebRequest();
    } catch (const std::exception& e) {
        Log(std::string("Ad could not load. Error: ") + e.what(), true);
    }
}

std::string Backend::GetPathToSaveFile(AdType adType) const {
    const auto& slots = Slots(adType);
    if (slots.empty()) return SlotPath(adType, 0);
    if (adType == AdType::Banner) return slots.front().path;
    for (const auto& s : slots)
        if (!fs::exists(s.path)) return s.path;
    return slots[std::min<std::size_t>(2, slots.size() - 1)].path;
}

bool Backend::IsReadyReward() const { return !data.rewarded.empty() && fs::exists(data.rewarded.front().path); }
bool Backend::IsReadyInterstatial() const {
    return !data.interstitial.empty() && fs::exists(data.interstitial.front().path);
}
std::string Backend::GetPathRewarded() const { return data.rewarded.empty() ? "" : data.rewarded.front().path; }
std::string Backend::GetPathInterstitial() const {
    return data.interstitial.empty() ? "" : data.interstitial.front().path;
}

void Backend::RotateOut(AdType adType) {
    auto& slots = Slots(adType);
    if (adType == AdType::Banner || slots.empty()) return;
    std::error_code ec;
    fs::remove(slots.front().path, ec);
    AdData first = slots.front();
    first.watchCount = 0;
    slots.erase(slots.begin());
    slots.push_back(first);
    SaveJsonData();
    Download(adType);
}

void Backend::IncreaseAdWatchCount(AdType adType) {
    auto& slots = Slots(adType);
    if (slots.empty()) return;
    if (adType != AdType::Banner && slots.front().watchCount >= kMaxWatchCount) RotateOut(adType);
    ++slots.front().watchCount;
    SaveJsonData();
}

void Backend::Log(const std::string& msg, bool isError) const {
    if (isError)
        Debug::LogError(msg);
    else
        Debug::Log(msg);
}

}  // namespace game::houseads
