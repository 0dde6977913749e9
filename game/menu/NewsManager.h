#pragma once
// The menu's news item, read once a run from the game database's "news" node, with a marker
// while the player has not opened this item ("newsID" holds the last opened id) and a button
// that opens its link. Only an https link is opened: the text comes from outside the game.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/player/News.h"

namespace game {

class NewsManager : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> linkBtn;
    engine::Ref<engine::Text> titleText, descriptionText;
    engine::Ref<engine::GameObject> newNewsIndicator;
    engine::Ref<engine::GameObject> loadingDataIndicator;

    static constexpr const char* kNewsIdKey = "newsID";

    void Start() override;

    void Btn_News();
    void SetData(const News& data);

    // An https address with a host and nothing that could end it early.
    static bool IsOpenableLink(const std::string& link);
    static void OpenLink(const std::string& link);
};

}  // namespace game
