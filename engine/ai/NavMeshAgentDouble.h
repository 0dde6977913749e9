#pragma once
// An agent for tests that need walking passengers without building a walkable surface: it walks
// straight to any destination, or along `scriptedCorners` when set, and refuses destinations
// named in `unreachable`. Speed, stop, remaining distance and arrival behave as the real agent's.
#include <vector>

#include "engine/ai/NavMeshAgent.h"

namespace engine {

class NavMeshAgentDouble : public NavMeshAgent {
public:
    std::vector<Vector3> scriptedCorners;  // walked in order before the destination
    std::vector<Vector3> unreachable;
    int plans() const { return plans_; }

protected:
    bool Plan(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const override;

private:
    mutable int plans_ = 0;
};

}  // namespace engine
