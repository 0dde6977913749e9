#include "game/multiplayer/RegionView.h"

#include "game/player/GlobalData.h"

namespace game {

using namespace engine;

void RegionView::SetUp(const std::string& rgn) {
    if (regionText) regionText->text = rgn;
    region = rgn;
    gameObject()->name = rgn;
    if (transform()->parent() && transform()->GetSiblingIndex() == 0) SelectButton();
}

void RegionView::SelectButton() {
    if (transform()->parent())
        for (Transform* sibling : transform()->parent()->children())
            if (auto* v = sibling->gameObject()->GetComponent<RegionView>(); v && v->bg) v->bg->sprite = v->normal;
    if (bg) bg->sprite = selected;
    GlobalData::selectedRegion = region;
}

}  // namespace game
