#include "engine/ai/NavMeshAgentDouble.h"

namespace engine {

bool NavMeshAgentDouble::Plan(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const {
    ++plans_;
    for (Vector3 u : unreachable)
        if (Vector3::Distance(u, to) < 1e-3f) return false;
    corners.assign(1, from);
    corners.insert(corners.end(), scriptedCorners.begin(), scriptedCorners.end());
    corners.push_back(to);
    return true;
}

}  // namespace engine
