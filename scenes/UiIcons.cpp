#include "scenes/UiIcons.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"
#include "engine/media/VectorPicture.h"

namespace scenes::ui {

using namespace engine;

namespace {

// Drawn large enough for a phone's screen; the window scales them down.
constexpr int kIconPixels = 160;
const Color kInk = Color::white();

void Ring(VectorPicture& p, float cx, float cy, float outer, float inner) {
    p.Circle(cx, cy, outer);
    p.Circle(cx, cy, inner);
    p.Fill(true);
}

void Draw(VectorPicture& p, IconShape shape) {
    p.Paint(kInk);
    switch (shape) {
        case IconShape::Gas:  // a tall pedal with ribs along it
            p.RoundedRect(31, 6, 38, 80, 9);
            p.Fill();
            for (float x : {38.f, 47.5f, 57.f}) {
                p.RoundedRect(x, 15, 5, 62, 2.5f);
                p.Cut();
            }
            p.RoundedRect(38, 89, 24, 6, 3);
            p.Fill();
            break;
        case IconShape::Brake:  // a wide pedal with ribs across it
            p.RoundedRect(12, 24, 76, 52, 11);
            p.Fill();
            for (float y : {34.f, 47.5f, 61.f}) {
                p.RoundedRect(21, y, 58, 5, 2.5f);
                p.Cut();
            }
            break;
        case IconShape::Handbrake:  // a P in a ring between two brackets
            Ring(p, 50, 50, 32, 22);
            p.RoundedRect(40, 35, 9, 31, 2);
            p.Fill();
            p.MoveTo(44, 39);
            p.LineTo(52, 39);
            p.Arc(52, 46, 7, -90, 90);
            p.LineTo(44, 53);
            p.Stroke(7, false);
            p.Arc(50, 50, 43, 135, 225);
            p.Stroke(7);
            p.Arc(50, 50, 43, -45, 45);
            p.Stroke(7);
            break;
        case IconShape::SteerLeft:
        case IconShape::SteerRight: {
            const bool left = shape == IconShape::SteerLeft;
            auto x = [left](float v) { return left ? v : 100 - v; };
            p.MoveTo(x(14), 50);
            p.LineTo(x(54), 18);
            p.LineTo(x(54), 82);
            p.Close();
            p.Fill();
            p.RoundedRect(left ? 50 : 14, 38, 36, 24, 5);
            p.Fill();
            break;
        }
        case IconShape::SteeringWheel:  // rim, hub and three spokes
            Ring(p, 50, 50, 44, 34);
            p.Circle(50, 50, 11);
            p.Fill();
            p.MoveTo(10, 47);
            p.LineTo(90, 47);
            p.Stroke(9, false);
            p.MoveTo(50, 50);
            p.LineTo(50, 88);
            p.Stroke(9, false);
            break;
        case IconShape::Horn:  // a trumpet and the sound leaving it
            p.MoveTo(10, 40);
            p.LineTo(26, 40);
            p.LineTo(52, 20);
            p.LineTo(52, 80);
            p.LineTo(26, 60);
            p.LineTo(10, 60);
            p.Close();
            p.Fill();
            p.Arc(54, 50, 16, -50, 50);
            p.Stroke(6);
            p.Arc(54, 50, 30, -50, 50);
            p.Stroke(6);
            break;
        case IconShape::HighBeam:  // a lamp and its level beams
            p.MoveTo(50, 22);
            p.CurveTo(22, 22, 12, 36, 12, 50);
            p.CurveTo(12, 64, 22, 78, 50, 78);
            p.Close();
            p.Fill();
            for (float y : {28.f, 41.f, 54.f, 67.f}) {
                p.MoveTo(60, y + 2.5f);
                p.LineTo(90, y + 2.5f);
                p.Stroke(6);
            }
            break;
        case IconShape::Camera:  // a body, its top and the lens
            p.RoundedRect(10, 30, 80, 52, 9);
            p.RoundedRect(34, 19, 26, 16, 4);
            p.Fill();
            p.Circle(50, 56, 18);
            p.Cut();
            p.Circle(50, 56, 11);
            p.Fill();
            break;
        case IconShape::Pause:
            p.RoundedRect(26, 18, 16, 64, 4);
            p.RoundedRect(58, 18, 16, 64, 4);
            p.Fill();
            break;
    }
}

std::shared_ptr<Sprite> ToSprite(const VectorPicture& p, const std::string& name) {
    auto texture = p.ToTexture();
    auto sprite = Sprite::Create(texture, Rect(0, 0, static_cast<float>(texture->width()),
                                               static_cast<float>(texture->height())),
                                 Vector2(0.5f, 0.5f));
    if (sprite) sprite->name = name;
    return sprite;
}

const char* NameOf(IconShape shape) {
    switch (shape) {
        case IconShape::Gas: return "icon-gas";
        case IconShape::Brake: return "icon-brake";
        case IconShape::Handbrake: return "icon-handbrake";
        case IconShape::SteerLeft: return "icon-left";
        case IconShape::SteerRight: return "icon-right";
        case IconShape::SteeringWheel: return "icon-wheel";
        case IconShape::Horn: return "icon-horn";
        case IconShape::HighBeam: return "icon-beam";
        case IconShape::Camera: return "icon-camera";
        case IconShape::Pause: return "icon-pause";
    }
    return "icon";
}

}  // namespace

std::shared_ptr<Sprite> Icon(IconShape shape) {
    static std::map<IconShape, std::shared_ptr<Sprite>> drawn;
    auto& sprite = drawn[shape];
    if (!sprite) {
        VectorPicture p(kIconPixels);
        Draw(p, shape);
        sprite = ToSprite(p, NameOf(shape));
    }
    return sprite;
}

std::shared_ptr<Sprite> Plate(int width, int height, int radius) {
    static std::map<std::tuple<int, int, int>, std::shared_ptr<Sprite>> drawn;
    auto& sprite = drawn[{width, height, radius}];
    if (!sprite) {
        // Twice the units in pixels, so the corners stay smooth on a large screen.
        VectorPicture p(width * 2, height * 2);
        const float k = 100.f / static_cast<float>(width);  // units per control unit
        p.Paint(kInk);
        p.RoundedRect(0, 0, 100, static_cast<float>(height) * k, static_cast<float>(radius) * k);
        p.Fill();
        sprite = ToSprite(p, "plate");
    }
    return sprite;
}

std::shared_ptr<Sprite> Knob() {
    static std::shared_ptr<Sprite> sprite;
    if (!sprite) {
        VectorPicture p(64);
        p.Paint(Color(0.55f, 0.57f, 0.6f, 1.f));
        p.Circle(50, 50, 49);
        p.Fill();
        p.Paint(kInk);
        p.Circle(50, 50, 42);
        p.Fill();
        sprite = ToSprite(p, "knob");
    }
    return sprite;
}

Image* AddIcon(GameObject* control, IconShape shape, float side, Color plateColor) {
    auto* plate = control->GetComponent<Image>();
    if (!plate) plate = control->AddComponent<Image>();
    auto* rt = control->GetComponent<RectTransform>();
    const Vector2 size = rt ? rt->sizeDelta() : Vector2(side, side);
    plate->sprite = Plate(static_cast<int>(size.x), static_cast<int>(size.y),
                          static_cast<int>(std::min(size.x, size.y) * 0.22f));
    plate->color = plateColor;
    GameObject* go = GameObject::Create("Icon", control->transform());
    auto* icon = go->AddComponent<RectTransform>();
    icon->set_sizeDelta({side, side});
    icon->set_anchoredPosition({0, 0});  // in the middle, whatever corner the control hangs from
    auto* image = go->AddComponent<Image>();
    image->sprite = Icon(shape);
    image->raycastTarget = false;
    return image;
}

}  // namespace scenes::ui
