#pragma once
// Which mesh the object's renderer draws.
#include <memory>

#include "engine/core/Component.h"
#include "engine/media/Mesh.h"

namespace engine {

class MeshFilter : public Component {
public:
    std::shared_ptr<const Mesh> sharedMesh;
};

}  // namespace engine
