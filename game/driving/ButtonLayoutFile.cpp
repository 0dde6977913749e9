#include "game/driving/ButtonLayoutFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace game {

using namespace engine;

void ButtonLayoutData::SetDataToList(const std::vector<Vector2>& list) {
    posList.clear();
    for (const Vector2& v : list) posList.push_back({v.x, v.y});
}

std::vector<Vector2> ButtonLayoutData::GetListOfData() const {
    std::vector<Vector2> out;
    for (const auto& w : posList) out.push_back(w.ToVector2());
    return out;
}

std::string ButtonLayoutFile::Path() { return Application::persistentDataPath() + "/ButtonPosData.json"; }

ButtonLayoutFile::Read ButtonLayoutFile::Load(std::vector<Vector2>& out) {
    std::ifstream in(Path(), std::ios::binary);
    if (!in) return Read::Missing;
    std::stringstream text;
    text << in.rdbuf();
    Json j = Json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Read::Damaged;
    auto list = j.find("posList");
    if (list == j.end() || !list->is_array()) return Read::Damaged;
    std::vector<Vector2> read;
    for (const auto& e : *list) {
        if (!e.is_object()) return Read::Damaged;
        auto x = e.find("x"), y = e.find("y");
        if (x == e.end() || y == e.end() || !x->is_number() || !y->is_number()) return Read::Damaged;
        Vector2 v(x->get<float>(), y->get<float>());
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return Read::Damaged;
        read.push_back(v);
    }
    out = std::move(read);
    return Read::Ok;
}

bool ButtonLayoutFile::Save(const std::vector<Vector2>& list) {
    ButtonLayoutData data;
    data.SetDataToList(list);
    std::string path = Path(), temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << JsonUtility::ToJson(data);
        if (!out.good()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);  // a half-written file never replaces a good one
    return !ec;
}

bool ButtonLayoutFile::Delete() {
    std::error_code ec;
    return std::filesystem::remove(Path(), ec);
}

bool ButtonLayoutFile::Fits(const RectTransform* control, Vector2 anchored) {
    if (!control) return false;
    const RectTransform* parent = control->parentRect();
    if (!parent) return true;
    Rect r = parent->rect();
    Vector2 anchor = control->anchorMin();
    float px = anchor.x * r.width + anchored.x, py = anchor.y * r.height + anchored.y;
    return px >= 0.f && px <= r.width && py >= 0.f && py <= r.height;
}

}  // namespace game
