#pragma once
#include "engine/media/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {};

}  // namespace engine
