// The hand-over from the menu to a drive names the route and the bus to the analytics collector.
#include "game/player/GlobalData.h"
#include "tests/scenes/SignInFixture.h"

using namespace citybus::test;
using nlohmann::json;

namespace {

class HandOverTest : public GameFlowTest {
protected:
    // The collected events named `name`, with their values.
    std::vector<std::string> Events(const std::string& name) {
        auto reply = SendHttp("GET", cloud().BaseUrl() + "/admin/mp?auth=" + cloud().AdminCredential());
        EXPECT_EQ(reply.status, 200) << reply.body;
        std::vector<std::string> values;
        for (const json& hit : json::parse(reply.body))
            for (const json& e : hit["body"].value("events", json::array()))
                if (e.value("name", "") == name && e["params"].contains("value"))
                    values.push_back(e["params"]["value"].is_string() ? e["params"]["value"].get<std::string>()
                                                                      : e["params"]["value"].dump());
        return values;
    }
};

TEST_F(HandOverTest, TheRouteAndTheSelectedBusAreNamedWhenTheDriveLoads) {
    struct Case {
        const char* selectedBus;
        const char* busEvent;
    };
    // A bus the catalogue no longer has falls back to the first normal bus, which is named.
    for (const Case& c : {Case{"bus1", "Civic 9"}, Case{"gone-bus", "Civic 9"}}) {
        SCOPED_TRACE(c.selectedBus);
        KnownPlayer known = SeedKnownPlayer(*this, *session, FreshEmail(), 10);
        ResetPlayerState();
        engine::MainLoop::Reset();
        scenes::RegisterScenes();
        engine::PlayerPrefs::SetString("bs", c.selectedBus);
        engine::PlayerPrefs::SetInt("pp", 1);  // this device accepted the privacy notice before
        Boot();
        const size_t mapsBefore = Events("map").size(), busesBefore = Events("bus").size();
        ASSERT_TRUE(Play("until-scene Menu\nuntil-text \"" + known.name + "\"\ntap MenuCanvas/Modes/Career\n"
                         "tap MenuCanvas/CareerPanel/Terminals/bry\ntap MenuCanvas/CareerPanel/Routes/qel\n"
                         "tap MenuCanvas/CareerPanel/Play\nuntil-scene BrynhollowToQuellport 60\n")) << transcript;
        const std::string route = game::GlobalData::SELECTED_TERMINAL_NAME + "_" + game::GlobalData::SELECTED_ROUTE_NAME;
        EXPECT_EQ(route, "Brynhollow Depot_Quellport Harbour");
        ASSERT_TRUE(PumpUntil([&] { return Events("bus").size() > busesBefore; }));
        EXPECT_EQ(Events("map").size(), mapsBefore + 1);
        EXPECT_EQ(Events("map").back(), route);
        EXPECT_EQ(Events("bus").back(), c.busEvent);
    }
}

}  // namespace
