#pragma once
// One button of the terminal, route and free-roam lists; a tap writes the selection.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/player/catalog/TerminalObject.h"

namespace game {

class TerminalView : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> terminalName;
    int index = 0;
    engine::Ref<engine::GameObject> lockIcon;
    engine::Ref<engine::GameObject> downloadIcon;
    std::shared_ptr<engine::Sprite> selectedSprite, normalSprite;
    bool isTerminal = false;
    bool isExclusive = false;
    std::string terminalId;
    std::string motherScene;
    std::string subScene;
    bool isMultipleTerminal = false;
    std::string defaultSceneName;
    Route route;

    void SetupTerminal(const Terminal& _terminal, int index, bool _isExclusive);
    void SetupTerminal(const std::string& terminalID, const std::string& terminalName, const std::string& motherScene,
                       const std::string& subScene, bool multiple);
    void SetUpRoute(const std::string& terName, const Route& route, int index, const std::string& subScene,
                    bool isExclusive);
    void OnButton();
    void SelectButton();
    void CheckUnlock();
    void CheckUnlock(const std::string& id);

    // The sprite this button shows.
    void Show(const std::shared_ptr<engine::Sprite>& sprite);
};

}  // namespace game
