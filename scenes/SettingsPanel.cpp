#include "scenes/SettingsPanel.h"
#include "scenes/LayoutEditor.h"

#include "engine/media/AudioMixer.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/UITree.h"
#include "game/driving/AboutNameAnim.h"
#include "game/driving/PostProcessingLoader.h"
#include "game/driving/PostProcessingSelectorView.h"
#include "game/driving/SettingsQIRO.h"
#include "game/driving/SettingsSpawner.h"
#include "game/menu/MenuHooks.h"
#include "game/player/catalog/CatalogLoader.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

Slider* MakeSlider(const std::string& name, GameObject* parent) {
    GameObject* go = ui::Panel(name, parent);
    ui::FixedHeight(go, 28.f);
    auto* s = go->AddComponent<Slider>();
    s->set_maxValue(100.f);
    s->set_wholeNumbers(true);
    return s;
}

// Buttons side by side in a row are narrower than the column's.
Button* Narrow(Button* b, float width) {
    auto* rt = b->GetComponent<RectTransform>();
    rt->set_sizeDelta({width, rt->sizeDelta().y});
    return b;
}

}  // namespace

SettingsQIRO* BuildMenuSettings(GameObject* canvas) {
    GameObject* panel = ui::Panel("SettingsPanel", canvas, false);
    ui::Region(panel, {0.05f, 0.02f}, {0.95f, 0.98f});
    panel->AddComponent<Image>()->color = Color(0.05f, 0.07f, 0.1f, 1.f);  // opaque over the menu
    auto* settings = panel->AddComponent<SettingsQIRO>();
    settings->defaultSprite = ui::FlatSprite("tab", Color(0.3f, 0.32f, 0.36f, 1.f));
    settings->selectedSprite = ui::FlatSprite("tab-selected", Color(0.93f, 0.76f, 0.25f, 1.f));
    settings->defaultControlTypeSprite = ui::FlatSprite("control", Color(0.3f, 0.32f, 0.36f, 1.f));
    settings->selectedControlTypeSprite = ui::FlatSprite("control-selected", Color(0.93f, 0.76f, 0.25f, 1.f));
    settings->audioManager = panel->AddComponent<AudioManager>();
    settings->audioManager->mixer = AudioMixer::Create("MenuMixer");
    for (const char* p : {"ambient", "music", "sfx", "traffic"}) settings->audioManager->mixer->ExposeParameter(p);

    GameObject* tabRow = ui::Row("Tabs", panel, 48.f);
    GameObject* body = ui::Panel("Tab", panel);
    const char* names[] = {"Controls", "Graphics", "Sound", "Profile", "About"};
    for (int i = 0; i < 5; ++i) {
        Button* b = Narrow(ui::Button(names[i], tabRow, names[i], [settings, i] { settings->TabButton(i); }), 170.f);
        settings->tabButtons.push_back(b->GetComponent<Image>());
        settings->tabs.push_back(ui::Panel(std::string(names[i]) + "Tab", body, false));
    }

    // Controls: the three control types and the sensitivity of the chosen one.
    GameObject* controls = settings->tabs[0].get();
    GameObject* types = ui::Row("ControlTypes", controls, 48.f);
    const char* typeNames[] = {"Buttons", "Tilt", "SteeringWheel"};
    for (int i = 0; i < 3; ++i) {
        Button* b = Narrow(ui::Button(typeNames[i], types, typeNames[i], [settings, i] { settings->ControlTypeChooseBtn(i); }),
                           220.f);
        settings->controlTypeChooseButtonsImage.push_back(b->GetComponent<Image>());
    }
    settings->sensitivitySlider = MakeSlider("Sensitivity", controls);
    settings->sensiText = ui::Label("SensitivityText", controls);
    settings->sensitivitySlider->onValueChanged.AddPersistentListener(settings, "SensiSlider",
                                                                      [settings](float) { settings->SensiSlider(); });
    AddLayoutEditor(settings->gameObject(), controls);

    // Graphics: the level (applied at the next scene start, hence the warning) and the
    // post-processing quality.
    GameObject* graphics = settings->tabs[1].get();
    GameObject* levels = ui::Row("Levels", graphics, 48.f);
    const char* levelNames[] = {"Low", "Medium", "High"};
    for (int i = 0; i < 3; ++i) {
        Button* b = Narrow(ui::Button(levelNames[i], levels, levelNames[i], [settings, i] {
            settings->SetQuality(i);
            settings->ShowGraphicsWarn();
        }), 200.f);
        settings->graphicsBtnImages.push_back(b->GetComponent<Image>());
        GameObject* mark = ui::Panel("Selected", b->gameObject(), false);
        settings->graphicsBtnSelectedImages.push_back(mark);
    }
    GameObject* post = ui::Row("PostProcessing", graphics, 48.f);
    auto* selector = post->AddComponent<PostProcessingSelectorView>();
    for (int i = 0; i < 3; ++i) {
        Button* b = Narrow(ui::Button(std::string("PostProcessing") + levelNames[i], post, levelNames[i]), 200.f);
        auto* choice = b->gameObject()->AddComponent<PostProcessingSelectionButton>();
        choice->postProcessingSelectionIndex = i;
        choice->button = b;
        choice->selectedObject = ui::Panel("Selected", b->gameObject(), false);
        selector->buttons.push_back(choice);
    }
    GameObject* warn = ui::Panel("GraphicsWarn", graphics, false);
    ui::Label("Message", warn, "The new graphics level applies from the next drive.");
    ui::Button("Ok", warn, "OK", [warn] { warn->SetActive(false); });
    settings->graphicsChangeWarnPopup = warn;

    // Sound: four volumes.
    GameObject* sound = settings->tabs[2].get();
    auto volume = [&](const char* name, Ref<Slider>& slider, Ref<Text>& text, void (SettingsQIRO::*fn)()) {
        slider = MakeSlider(name, sound);
        text = ui::Label(std::string(name) + "Text", sound);
        slider->onValueChanged.AddPersistentListener(settings, name, [settings, fn](float) { (settings->*fn)(); });
    };
    volume("Sfx", settings->sfxSlider, settings->sfxText, &SettingsQIRO::SfxSlider);
    volume("Music", settings->musicSlider, settings->musicText, &SettingsQIRO::MusicSlider);
    volume("Ambient", settings->ambientSlider, settings->ambientText, &SettingsQIRO::AmbientSlider);
    volume("Traffic", settings->trafficSlider, settings->trafficText, &SettingsQIRO::TrafficSlider);

    // Profile: who plays, with the season badges.
    GameObject* profile = settings->tabs[3].get();
    settings->zarvoIdNameText = ui::Label("ZarvoId", profile);
    settings->emailText = ui::Label("Email", profile);
    settings->usernameText = ui::Label("Username", profile);
    settings->totalBusAmountText = ui::Label("Buses", profile);
    settings->playerLevelText = ui::Label("Level", profile);
    settings->totalDistanceTravelledText = ui::Label("Distance", profile);
    settings->totalPlayedMPAmountText = ui::Label("Races", profile);
    ui::Button("CopyUID", profile, "Copy player id", [settings] { settings->CopyUID(); });
    settings->bagdeHolder = ui::Row("Badges", profile, 48.f)->transform();
    settings->badgeSO = CatalogLoader::Badges();
    settings->badgePrefab = [](GameObject& go) {
        go.AddComponent<RectTransform>()->set_sizeDelta({40, 40});
        go.AddComponent<Image>();
    };

    // About: the credits scroll by.
    GameObject* about = settings->tabs[4].get();
    GameObject* credits = ui::Panel("Credits", about);
    for (const char* line : {"Citybus", "Roads, buses and passengers by the Citybus team", "Thanks for driving"})
        ui::Label("Line", credits, line);
    auto* anim = about->AddComponent<AboutNameAnim>();
    anim->contentHolder = credits->GetComponent<RectTransform>();
    anim->waitTime = 1.f;
    anim->animDuration = 8.f;

    ui::Button("Close", panel, "Close", [panel] { panel->SetActive(false); });

    // The menu's Settings button shows the panel made here.
    auto* spawner = canvas->AddComponent<SettingsSpawner>();
    spawner->spawnHolder = canvas->transform();
    spawner->instance = panel;
    if (GameObject* modes = FindChild(canvas, "Modes"))
        ui::Button("Settings", modes, "Settings", [spawner] { spawner->Spawn(); });

    auto* loader = canvas->AddComponent<PostProcessingLoader>();
    loader->lowQualityProfile = std::make_shared<PostProcessProfile>("Low");
    loader->midQualityProfile = std::make_shared<PostProcessProfile>("Mid");
    loader->highQualityProfile = std::make_shared<PostProcessProfile>("High");

    Ref<SettingsQIRO> ref(settings);
    MenuHooks::applySettings = [ref] {
        if (ref) ref->Setup();
    };
    return settings;
}

}  // namespace scenes
