// Queries in a batch answer as they would one by one: the world is pushed into Bullet once, and
// again when something switched on, off or added meanwhile could change the answer.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsQueryBatch.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace citybus::test {
namespace {

class QueryBatchTest : public EngineTest {
protected:
    static GameObject* Wall(Vector3 at) {
        GameObject* go = GameObject::Create("Wall");
        go->transform()->set_position(at);
        go->AddComponent<BoxCollider>()->size = {4, 4, 1};
        return go;
    }
    static float Ahead() {
        RaycastHit hit;
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.f) ? hit.distance : -1.f;
    }
};

TEST_F(QueryBatchTest, AnswersFollowWhatIsSwitchedAddedOrDestroyedInsideTheBatch) {
    GameObject* near = Wall({0, 0, 10});
    Wall({0, 0, 30});
    MainLoop::Step(1);
    PhysicsQueryBatch batch;
    EXPECT_NEAR(Ahead(), 9.5f, 0.05f);
    EXPECT_NEAR(Ahead(), 9.5f, 0.05f);
    near->SetActive(false);
    EXPECT_NEAR(Ahead(), 29.5f, 0.05f);
    GameObject* added = Wall({0, 0, 20});
    EXPECT_NEAR(Ahead(), 19.5f, 0.05f);
    added->GetComponent<BoxCollider>()->set_enabled(false);
    EXPECT_NEAR(Ahead(), 29.5f, 0.05f);
    near->SetActive(true);
    EXPECT_NEAR(Ahead(), 9.5f, 0.05f);
}

TEST_F(QueryBatchTest, AStepBetweenQueriesOfABatchIsSeen) {
    GameObject* body = Wall({0, 5, 10});
    body->AddComponent<Rigidbody>();
    Wall({0, -3, 10})->transform()->set_localScale({10, 1, 10});  // a floor for it
    MainLoop::Step(1);
    PhysicsQueryBatch batch;
    EXPECT_LT(Ahead(), 0.f);
    MainLoop::RunFor(1.5);  // it falls through the ray's height
    EXPECT_NEAR(Ahead(), 9.5f, 0.05f);
}

}  // namespace
}  // namespace citybus::test
