#include "scenes/ListRows.h"

#include <cmath>

#include "game/menu/TerminalView.h"
#include "game/multiplayer/ChatView.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

Prefab TerminalButton(float height) {
    static auto selected = ui::FlatSprite("selected", Color(0.93f, 0.76f, 0.25f, 1.f));
    static auto normal = ui::FlatSprite("normal", Color(0.85f, 0.87f, 0.9f, 1.f));
    return [height](GameObject& root) {
        root.name = "Entry";
        root.AddComponent<RectTransform>()->set_sizeDelta({520, height});
        root.AddComponent<Image>();
        auto* button = root.AddComponent<engine::Button>();
        auto* view = root.AddComponent<TerminalView>();
        view->terminalName = ui::Label("Label", &root);
        view->terminalName->color = Color::black();
        GameObject* lock = ui::Panel("Lock", &root, false);
        ui::Label("Icon", lock, "locked");
        view->lockIcon = lock;
        view->selectedSprite = selected;
        view->normalSprite = normal;
        Ref<TerminalView> v = view;
        button->onClick.AddPersistentListener([v] {
            if (v) v->OnButton();
        });
    };
}

Prefab ChatLine(float width) {
    return [width](GameObject& root) {
        root.AddComponent<RectTransform>()->set_sizeDelta({width, 24});
        auto* row = root.AddComponent<HorizontalLayoutGroup>();
        row->fitContent = true;
        row->controlChildSize = true;
        auto* view = root.AddComponent<ChatView>();
        // The name in a third of the line, the message in the rest.
        const float name = std::floor((width - row->spacing) / 3);
        view->nameText = ui::Label("Name", &root);
        view->nameText->GetComponent<RectTransform>()->set_sizeDelta({name, 24});
        view->msgTxt = ui::Label("Message", &root);
        view->msgTxt->GetComponent<RectTransform>()->set_sizeDelta({width - row->spacing - name, 24});
        view->localSender = Color(0.95f, 0.8f, 0.3f, 1.f);
        view->remoteSender = Color(0.5f, 0.8f, 1.f, 1.f);
    };
}

}  // namespace scenes
