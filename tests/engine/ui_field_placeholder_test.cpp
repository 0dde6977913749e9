// An input field's hint: shown while the field is empty, however its text was emptied.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/FieldPlaceholder.h"
#include "engine/ui/UI.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

using namespace engine;

class FieldPlaceholderTest : public EngineTest {
protected:
    static GameObject* Node(const std::string& name, GameObject* parent = nullptr) {
        auto* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
        go->AddComponent<RectTransform>();
        return go;
    }
};

TEST_F(FieldPlaceholderTest, AFieldsHintShowsOnlyWhileTheFieldIsEmpty) {
    GameObject* go = Node("Field");
    auto* field = go->AddComponent<InputField>();
    GameObject* hintGo = Node("Placeholder", go);
    auto* hint = hintGo->AddComponent<Text>();
    hintGo->AddComponent<FieldPlaceholder>()->field = field;
    MainLoop::Step();
    EXPECT_TRUE(hint->enabled()) << "empty at first";

    struct Step {
        const char* how;
        std::function<void()> act;
        bool shown;
    };
    for (const Step& s : {Step{"typed", [&] { field->Type("ab"); }, false},
                          Step{"cleared without notice", [&] { field->SetTextWithoutNotify(""); }, true},
                          Step{"set", [&] { field->set_text("x"); }, false},
                          Step{"cleared", [&] { field->set_text(""); }, true}}) {
        s.act();
        MainLoop::Step();
        EXPECT_EQ(hint->enabled(), s.shown) << s.how;
    }
}

}  // namespace
}  // namespace citybus::test
