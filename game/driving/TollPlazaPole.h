#pragma once
// The barrier of a toll plaza or a ferry landing: open at (0, 0, -90) degrees, closed at
// (0, 0, 0). It stands open from its start until a bus arrives.
#include "engine/Engine.h"
#include "packages/tween/Tween.h"

namespace game {

class TollPlazaPole : public engine::MonoBehaviour {
public:
    float duration = 2.f;
    tween::Tween::Ptr poleTween;

    static inline const engine::Vector3 kOpen{0.f, 0.f, -90.f};
    static inline const engine::Vector3 kClosed{0.f, 0.f, 0.f};

    void Start() override;
    void OpenPole();
    void ClosePole();
    // Where the pole is heading (or stands).
    bool isOpen() const { return open_; }

private:
    void TurnTo(engine::Vector3 euler);
    bool open_ = true;
};

}  // namespace game
