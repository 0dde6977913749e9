#pragma once
#include "engine/media/Renderer.h"

namespace engine {

// A renderer whose mesh follows a skeleton; the headless engine draws neither.
class SkinnedMeshRenderer : public Renderer {};

}  // namespace engine
