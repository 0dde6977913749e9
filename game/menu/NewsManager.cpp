#include "game/menu/NewsManager.h"

#include "game/player/BackendController.h"
#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void NewsManager::Start() {
    if (GlobalData::news) {
        SetData(*GlobalData::news);
        return;
    }
    if (loadingDataIndicator) loadingDataIndicator->SetActive(true);
    if (!BackendController::instance) return;
    Ref<NewsManager> self = this;
    BackendController::instance->GetNews()
        .OnSuccess([self](const std::string& text) {
            if (text == "null") return;
            News news;
            try {
                news = JsonUtility::FromJson<News>(text);
            } catch (const std::exception& e) {
                Debug::LogError(std::string("the news does not read: ") + e.what());
                return;
            }
            GlobalData::news = news;
            if (self) self->SetData(news);
        })
        .OnError([](const firebase::RequestException&) { Debug::LogError("the news could not be read"); });
}

bool NewsManager::IsOpenableLink(const std::string& link) {
    const std::string scheme = "https://";
    if (link.size() <= scheme.size() || link.compare(0, scheme.size(), scheme) != 0) return false;
    for (unsigned char c : link)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\') return false;
    char first = link[scheme.size()];
    return first != '/' && first != '?' && first != '#' && first != '@';
}

void NewsManager::OpenLink(const std::string& link) {
    if (!IsOpenableLink(link)) {
        Debug::LogError("the news link is no https address; not opened");
        return;
    }
    Application::OpenURL(link);
}

void NewsManager::SetData(const News& data) {
    Debug::Log("news data applied");
    if (newNewsIndicator) newNewsIndicator->SetActive(PlayerPrefs::GetString(kNewsIdKey, "") != data.id);
    if (titleText) titleText->text = data.title;
    if (descriptionText) descriptionText->text = data.description;
    if (linkBtn) {
        linkBtn->onClick.RemoveAllListeners();
        std::string link = data.link;
        linkBtn->onClick.AddListener([link] { OpenLink(link); });
    }
    if (loadingDataIndicator) loadingDataIndicator->SetActive(false);
}

void NewsManager::Btn_News() {
    if (GlobalData::news) PlayerPrefs::SetString(kNewsIdKey, GlobalData::news->id);
    if (loadingDataIndicator) loadingDataIndicator->SetActive(!GlobalData::news);
    if (newNewsIndicator) newNewsIndicator->SetActive(false);
}

}  // namespace game
