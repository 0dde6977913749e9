#include "scenes/MenuScene.h"
#include "scenes/MenuWeather.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/NumberFormat.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GridLayoutGroup.h"
#include "game/driving/SceneLoader.h"
#include "game/driving/SettingsQIRO.h"
#include "game/menu/GameSaveLoadHelper.h"
#include "game/menu/MailController.h"
#include "game/menu/MenuController.h"
#include "game/menu/NewsManager.h"
#include "game/menu/OtherEventHelper.h"
#include "game/menu/OtherEventManager.h"
#include "game/menu/SeasonCatalog.h"
#include "game/menu/SeasonPassInitializer.h"
#include "game/menu/SeasonalEventHelper.h"
#include "game/menu/TierView.h"
#include "game/menu/SpiningManager.h"
#include "game/menu/MoneyPopup.h"
#include "game/menu/TerminalController.h"
#include "game/menu/TerminalView.h"
#include "game/menu/tutorial/AvatarController.h"
#include "game/menu/tutorial/LicenseController.h"
#include "game/player/DefaultData.h"
#include "game/player/LoginController.h"
#include "game/player/MenuDataUpdater.h"
#include "game/player/UsernameUpdater.h"
#include "game/player/VersionChecker.h"
#include "game/player/catalog/CatalogLoader.h"
#include "game/player/catalog/TerminalObject.h"
#include "game/player/signin/MainDatabaseController.h"
#include "game/GameSettings.h"
#include "scenes/EventScenes.h"
#include "scenes/MenuMultiplayer.h"
#include "scenes/ListRows.h"
#include "scenes/MenuShop.h"
#include "scenes/SettingsPanel.h"
#include "scenes/ShowBus.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

// The bus on the menu stage: a caption naming it over its picture (the model on a stage of its own).
void GiveBusesShowModels(AllBusesScriptable& buses) {
    auto give = [](Bus& bus) {
        if (bus.showBusPrefab) return;
        std::string id = bus.busID, name = bus.busName;
        bus.showBusPrefab = [id, name, bus](GameObject& root) {
            root.name = id;
            root.AddComponent<RectTransform>();
            AddShowBusPicture(root, bus);
            ui::Place(ui::Label("Caption", &root, name)->gameObject(), {0.5f, 1}, {0, -6}, {360, 30});  // over the roof
        };
    };
    if (buses.normalBusSO)
        for (Bus& b : buses.normalBusSO->buses) give(b);
    if (buses.premiumBusSO)
        for (auto& pack : buses.premiumBusSO->buses) give(pack.packBus);
}

GameVersion OwnVersion() {
    GameVersion v;
    v.androidVersion = Application::version;
    v.iosVersion = Application::version;
    return v;
}

void BuildStrip(GameObject* canvas, MenuController* hub) {
    GameObject* strip = ui::Panel("PlayerStrip", canvas);
    ui::Region(strip, {0.02f, 0}, {0.3f, 1});
    GameObject* privacy = ui::Panel("PrivacyNotice", canvas, false);
    GameObject* coinFull = ui::Panel("CoinFull", canvas, false);
    auto* s = strip->AddComponent<MenuUIController>();
    s->userNameText = ui::Label("Name", strip);
    s->levelText = ui::Label("Level", strip);
    s->coinText = ui::Label("Coins", strip);
    s->cashText = ui::Label("Cash", strip);
    s->distanceTravelledText = ui::Label("Distance", strip);
    s->privacyPolicyPopup = privacy;
    s->coinFullUI = coinFull;
    ui::Button("FullCoins", strip, "Coins", [s] { s->ShowFullAmountCoin(); });
    ui::Button("CoinAd", strip, "+500 coins", [hub] { hub->CoinIncreaseAdsBtn(); });
    ui::Button("LogOut", strip, "Log out", [s] { s->LogOut(); });
    ui::Button("Multiplayer", strip, "Multiplayer");  // opens the online-race entry (MenuMultiplayer)
    ui::Label("Message", privacy, "We keep your progress and account on our servers. See the privacy notice.");
    ui::Button("Accept", privacy, "Accept", [s] { s->AccepPP(); });
    s->coinFullAmountText = ui::Label("Amount", coinFull);
    ui::Button("Close", coinFull, "Close", [coinFull] { coinFull->SetActive(false); });
    hub->menuUIController = s;
}

// The purchase panels and the gold and cash popup; the shop fills them.
void BuildPurchasePanels(GameObject* canvas, MenuController* hub) {
    hub->coin = ui::FlatSprite("coin", Color(0.95f, 0.78f, 0.2f, 1.f));
    hub->cash = ui::FlatSprite("cash", Color(0.3f, 0.8f, 0.4f, 1.f));
    GameObject* error = ui::Panel("IapError", canvas, false);
    ui::Label("Message", error, "The purchase did not go through.");
    ui::Button("Close", error, "Close", [error] { error->SetActive(false); });
    hub->iapErrorPanel = error;
    GameObject* success = ui::Panel("IapSuccess", canvas, false);
    hub->itemIcon = ui::Picture("Icon", success);
    hub->textMsg = ui::Label("Message", success);
    ui::Button("Close", success, "Close", [success] { success->SetActive(false); });
    hub->iapSuccess = success;

    GameObject* money = ui::Panel("MoneyPopup", canvas, false);
    auto* popup = money->AddComponent<MoneyPopup>();
    popup->goldSprite = hub->coin;
    popup->cashSprite = hub->cash;
    popup->massage = {"Congratulations!", "You got"};
    popup->moneyIcon = ui::Picture("Icon", money);
    const char* lines[] = {"Line1", "Line2", "Amount", "Currency"};
    for (size_t i = 0; i < popup->textComponents.size(); ++i) popup->textComponents[i] = ui::Label(lines[i], money);
    ui::Button("Close", money, "Close", [money] { money->SetActive(false); });
}

void BuildSelection(GameObject* canvas, MenuController* hub, const std::shared_ptr<TerminalObject>& terminals) {
    GameObject* modes = ui::Panel("Modes", canvas);
    GameObject* career = ui::Panel("CareerPanel", canvas, false);
    GameObject* freeRoam = ui::Panel("FreeRoamPanel", canvas, false);

    auto* tc = career->AddComponent<TerminalController>();
    tc->terminalData = terminals;
    tc->terminalView = TerminalButton(48);
    tc->terminalHolder = ui::Panel("Terminals", career)->transform();
    tc->routeHolder = ui::Panel("Routes", career)->transform();
    tc->xpCoinText = ui::Label("Reward", career);
    AddWeatherChoice(career);
    ui::Button("Play", career, "Play", [hub] { hub->LoadSelectedTerminal(); });
    ui::Button("Back", career, "Back", [career, modes] {
        career->SetActive(false);
        modes->SetActive(true);
    });
    GameObject* unlock = ui::Panel("UnlockPopup", career, false);
    tc->unlockTerminalPopup = unlock;
    tc->unlockTerminalPopupText = ui::Label("Message", unlock);
    tc->priceText = ui::Label("Price", unlock);
    tc->unlockBtn = ui::Button("Buy", unlock, "Buy");
    GameObject* poor = ui::Panel("NotEnoughCoins", career, false);
    ui::Label("Message", poor, "Not enough coins");
    ui::Button("Ok", poor, "OK", [poor] { poor->SetActive(false); });
    tc->notEnoughCoinPopup = poor;
    hub->terminalController = tc;
    // Everything above the show bus: the terminals and their routes two to a row, the rest in a
    // tighter column.
    ui::Region(career, {0.3f, 0.36f}, {0.7f, 1});
    if (auto* column = career->GetComponent<VerticalLayoutGroup>()) {
        column->padding = 8;
        column->spacing = 4;
    }
    std::size_t routes = 1;
    const std::size_t stations = terminals ? terminals->terminals.size() : 0;
    if (terminals)
        for (const Terminal& t : terminals->terminals) routes = std::max(routes, t.availableRoutes.size());
    for (auto [holder, count] : {std::pair{tc->terminalHolder.get(), stations}, std::pair{tc->routeHolder.get(), routes}}) {
        constexpr float kCell = 32, kGap = 4;
        holder->GetComponent<VerticalLayoutGroup>()->set_enabled(false);
        auto* grid = holder->gameObject()->AddComponent<GridLayoutGroup>();
        grid->columns = 2;
        grid->cellHeight = kCell;
        grid->spacing = {kGap, kGap};
        const float rows = static_cast<float>((std::max<std::size_t>(count, 1) + 1) / 2);
        ui::FixedHeight(holder->gameObject(), rows * kCell + (rows - 1) * kGap);
    }
    for (const char* name : {"Reward", "Play", "Back"})
        if (auto* rt = FindChildComponent<RectTransform>(career, name)) rt->set_sizeDelta({rt->sizeDelta().x, 32});

    auto* fr = freeRoam->AddComponent<FreeRoamController>();
    fr->terminalData = terminals;
    fr->terminalView = TerminalButton(48);
    fr->terminalHolder = ui::Panel("Terminals", freeRoam)->transform();
    ui::Button("Play", freeRoam, "Play", [hub] { hub->LoadSelectedTerminal(); });
    ui::Button("Back", freeRoam, "Back", [freeRoam, modes] {
        freeRoam->SetActive(false);
        modes->SetActive(true);
    });
    hub->freeRoamController = fr;

    ui::Button("Career", modes, "Career", [hub, career, modes] {
        modes->SetActive(false);
        career->SetActive(true);
        hub->CareerMode();
    });
    ui::Button("FreeRoam", modes, "Free roam", [hub, freeRoam, modes] {
        modes->SetActive(false);
        freeRoam->SetActive(true);
        hub->FreeRoamMode();
    });
}

// The saved ride: a mode button checks for it and the popup offers to drive it on or drop it.
void BuildContinue(GameObject* canvas, MenuController* hub) {
    auto* helper = canvas->AddComponent<GameSaveLoadHelper>();
    GameObject* popup = ui::Panel("ContinuePopup", canvas, false);
    ui::Label("Message", popup, "You have a saved ride. Continue it?");
    helper->gameContinueBtn = ui::Button("Continue", popup, "Continue", [popup] { popup->SetActive(false); });
    helper->cancelBtn = ui::Button("Cancel", popup, "Cancel", [popup] { popup->SetActive(false); });
    helper->continueGamePopup = popup;
    helper->savedGameDataCheckBtn = ui::Button("SavedRide", FindChild(canvas, "Modes"), "Saved ride");
    hub->gameSaveLoadHelper = helper;
}

void BuildGate(GameObject* canvas, LoginController* loader) {
    auto* gate = canvas->AddComponent<VersionChecker>();
    gate->loginController = loader;
    gate->gameVersion = OwnVersion();
    gate->uploadVersion = GameSettings::GetString("uploadVersion", "false") == "true";
    gate->testMode = GameSettings::GetString("versionTestMode", "false") == "true";
    GameObject* mismatch = ui::Panel("MismatchPanel", canvas, false);
    ui::Label("Message", mismatch, "A new version of the game is out. Update to go on playing.");
    ui::Button("Update", mismatch, "Update", [gate] { gate->UpdateGame(); });
    ui::Button("Exit", mismatch, "Exit", [gate] { gate->ExitGame(); });
    GameObject* maintenance = ui::Panel("MaintenancePanel", canvas, false);
    gate->maintenaceText = ui::Label("Message", maintenance);
    ui::Button("Exit", maintenance, "Exit", [gate] { gate->ExitGame(); });
    GameObject* testing = ui::Panel("TestingOver", canvas, false);
    ui::Label("Message", testing, "Testing is over for this build.");
    GameObject* readError = ui::Panel("VersionReadError", canvas, false);
    gate->readErrorText = ui::Label("Message", readError);
    ui::Button("Retry", readError, "Retry", [gate] { gate->RetryVersionCheck(); });
    gate->readErrorPanel = readError;
    GameObject* update = ui::Panel("UpdatePanel", canvas, false);
    ui::Button("Clear", update, "Clear and close", [gate] { gate->UpdateAndClear(); });
    gate->mismatchPanel = mismatch;
    gate->maintenancePanel = maintenance;
    gate->testingOver = testing;
    gate->updatePanel = update;
}

SeasonPassManager* BuildSeason(GameObject* canvas) {
    GameObject* panel = ui::Panel("SeasonPass", canvas);
    ui::Region(panel, {0.7f, 0}, {0.98f, 1});
    auto* season = panel->AddComponent<SeasonPassManager>();
    season->PassConfig.seasonPassID = GameSettings::GetString("seasonPassId", "season1");
    season->PassConfig.badgeGap = 100;
    // The tier rows come with their cells (BuildSeasonTiers).
    SeasonPassUI ui;
    ui.timeLeftText = ui::Label("TimeLeft", panel);
    GameObject* bar = ui::Panel("Badges", panel);
    ui::FixedHeight(bar, 24);
    ui.badgeCountSlider = bar->AddComponent<Slider>();
    ui.badgeCountSlider->set_maxValue(1100);
    GameObject* offer = ui::Panel("Offer", panel, false);
    ui::Label("Message", offer, "Get the season pass: premium rewards, no interstitials");
    ui.buySeasonPassPromotePopupBtn = ui::Button("Buy", offer, "Buy", [season] { season->BuySeasonPass(); });
    ui::Button("Close", offer, "Close", [offer] { offer->SetActive(false); });
    ui.buySeasonPassPromotePopup = offer;
    GameObject* expired = ui::Panel("Expired", panel, false);
    ui::Label("Message", expired, "This season is over. A new one starts soon.");
    ui.expiredPopup = expired;
    season->ui = ui;
    return season;
}

void BuildUsernameChange(GameObject* canvas) {
    GameObject* panel = ui::Panel("UsernamePanel", canvas, false);
    ui::Label("Title", panel, "New user name (50K coins)");
    auto* changer = panel->AddComponent<UsernameUpdater>();
    changer->newUsernameField = ui::Field("Name", panel, InputField::ContentType::Standard, 15);
    ui::Placeholder(changer->newUsernameField.get(), "New user name");
    changer->checking = ui::Panel("Checking", panel, false);
    ui::Label("Label", changer->checking, "Checking...");
    changer->avaliable = ui::Panel("Available", panel, false);
    ui::Label("Label", changer->avaliable, "Available");
    changer->notAvaliable = ui::Panel("NotAvailable", panel, false);
    ui::Label("Label", changer->notAvaliable, "Not available");
    changer->btn = ui::Button("Change", panel, "Change", [changer] { changer->Btn_ChangeUsername(); });
    changer->btn->interactable = false;
    Ref<UsernameUpdater> c = changer;
    changer->newUsernameField->onValueChanged.AddPersistentListener([c](std::string text) {
        if (c) c->CheckUsername(text);
    });
    ui::Button("Back", panel, "Back", [panel] { panel->SetActive(false); });
    GameObject* modes = FindChild(canvas, "Modes");
    ui::Button("ChangeName", modes, "Change user name", [panel] { panel->SetActive(true); });
}

// A screen over the menu, opaque, as popups are.
GameObject* Screen(GameObject* canvas, const std::string& name) {
    GameObject* panel = ui::Panel(name, canvas, false);
    panel->AddComponent<Image>()->color = Color(0.05f, 0.07f, 0.1f, 1.f);
    return panel;
}

void BuildSpinWheel(GameObject* canvas, GameObject* modes) {
    GameObject* panel = Screen(canvas, "SpinPanel");
    // Eight sectors, the spin, the claim and the way back: tighter than a screen's usual margins,
    // so the claim stays on the screen.
    auto* column = panel->GetComponent<VerticalLayoutGroup>();
    column->padding = 8;
    column->spacing = 4;
    auto* wheel = canvas->AddComponent<SpiningManager>();
    wheel->totalSections = 8;
    wheel->spinCount = ui::Label("Count", panel);
    GameObject* disc = ui::Panel("Wheel", panel);
    wheel->wheel = disc->transform();
    static auto coinIcon = ui::FlatSprite("coins", Color(0.93f, 0.76f, 0.25f, 1.f));
    static auto cashIcon = ui::FlatSprite("cash", Color(0.4f, 0.8f, 0.45f, 1.f));
    static auto spinIcon = ui::FlatSprite("spins", Color(0.45f, 0.6f, 0.95f, 1.f));
    // The coin amounts of the sectors, in order of increasing angle.
    const int coins[] = {100, 250, 500, 750, 1000, 1500, 2000, 5000};
    for (int i = 0; i < 8; ++i) {
        GameObject* sector = ui::Row("Sector" + std::to_string(i), disc, 28);
        auto* reward = sector->AddComponent<SpinReward>();
        reward->rewardAmount = coins[i];
        reward->rewardIcons = {coinIcon, cashIcon, spinIcon};
        reward->rewardIconImage = ui::Picture("Icon", sector);
        reward->rewardIconImage->GetComponent<RectTransform>()->set_sizeDelta({28, 28});  // as tall as its row
        reward->rewardAmountText = ui::Label("Amount", sector);
        reward->rewardAmountText->GetComponent<RectTransform>()->set_sizeDelta({300, 28});  // the row inside its panel
        reward->activeBorder = ui::Panel("Border", sector, false);
        Text* marker = ui::Label("Label", reward->activeBorder, "<");
        // The wheel turns its sectors over the rest of the panel: what is only drawn takes no finger.
        for (Graphic* g : std::initializer_list<Graphic*>{reward->rewardIconImage, reward->rewardAmountText, marker})
            g->raycastTarget = false;
        wheel->allRewards.push_back(reward);
    }
    ui::Button("Spin", panel, "Spin", [wheel] { wheel->SpinTheWheel(); });
    GameObject* claim = ui::Panel("ClaimPopup", panel, false);
    wheel->rewardIcon = ui::Picture("Icon", claim);
    wheel->rewardAmount = ui::Label("Message", claim);
    ui::Button("Claim", claim, "Claim", [wheel] { wheel->ClaimNow(); });
    wheel->claimPopup = claim;
    claim->transform()->SetSiblingIndex(1);  // under the count, above the wheel: always on screen
    ui::Button("Back", panel, "Back", [panel, wheel] {
        if (!wheel->Busy()) panel->SetActive(false);
    });
    ui::Button("SpinWheel", modes, "Daily spin", [panel] { panel->SetActive(true); });
}

void BuildNews(GameObject* canvas, GameObject* modes) {
    GameObject* panel = Screen(canvas, "NewsPanel");
    auto* news = canvas->AddComponent<NewsManager>();
    news->titleText = ui::Label("Title", panel);
    news->descriptionText = ui::Label("Description", panel);
    news->linkBtn = ui::Button("Link", panel, "Read more");
    news->loadingDataIndicator = ui::Panel("Loading", panel, false);
    ui::Label("Label", news->loadingDataIndicator, "Loading...");
    ui::Button("Close", panel, "Close", [panel] { panel->SetActive(false); });
    ui::Button("News", modes, "News", [panel, news] {
        panel->SetActive(true);
        news->Btn_News();
    });
    news->newNewsIndicator = ui::Panel("NewsUnread", modes, false);
    ui::Label("Label", news->newNewsIndicator, "NEW");
}

std::vector<Mail> SceneMails() {
    auto mail = [](MailType type, const char* id, const char* from, const char* date, bool seen) {
        Mail m;
        m.type = type;
        m.id = id;
        m.subject = "Welcome aboard";
        m.from = from;
        m.date = date;
        m.isSeen = seen;
        return m;
    };
    return {mail(MailType::General, "welcome", "Depot office", "01/01/2027", true),
            mail(MailType::SeasonPass, "season", "Season desk", "02/01/2027", false),
            mail(MailType::Notice, "roadworks", "City transport", "02/01/2027", false)};
}

void BuildMailbox(GameObject* canvas, GameObject* modes) {
    GameObject* panel = Screen(canvas, "MailPanel");
    auto* box = panel->AddComponent<MailController>();
    box->totalMailText = ui::Label("Count", panel);
    box->mailHolder = ui::Panel("Mails", panel)->transform();
    box->mails = SceneMails();
    static auto seen = ui::FlatSprite("seen", Color(0.6f, 0.6f, 0.6f, 1.f));
    static auto unseen = ui::FlatSprite("unseen", Color(0.93f, 0.76f, 0.25f, 1.f));
    box->mailView = [](GameObject& root) {
        root.name = "Mail";
        root.AddComponent<RectTransform>()->set_sizeDelta({520, 72});
        auto* view = root.AddComponent<EmailView>();
        view->seenSprite = seen;
        view->notSeenSprite = unseen;
        view->mailIcon = ui::Picture("Icon", &root);
        view->mailTitle = ui::Label("Title", &root);
        view->fromText = ui::Label("From", &root);
        view->dateText = ui::Label("Date", &root);
    };
    ui::Button("Close", panel, "Close", [panel] { panel->SetActive(false); });
    ui::Button("Mailbox", modes, "Mailbox", [panel, box] {
        panel->SetActive(true);
        box->InstantiateMails();
    });
}

// The season-pass rows: a cell per tier of data/season/tiers.json, its claim popup, the holder's
// marks and the greeting.
void BuildSeasonTiers(GameObject* canvas, GameObject* modes, SeasonPassManager* season) {
    SeasonTiers tiers = SeasonCatalog::LoadTiers(CatalogLoader::DataDirectory());
    season->PassConfig.freeTiers.assign(tiers.freeTiers.size(), TierState::Locked);
    season->PassConfig.premiumTires.assign(tiers.premiumTiers.size(), TierState::Locked);
    GameObject* panel = Screen(canvas, "SeasonTiersPanel");
    // Ten cells side by side, beside the season panel, whose offer a premium cell may call up.
    ui::Region(panel, {0.02f, 0}, {0.7f, 1});
    auto* column = panel->GetComponent<VerticalLayoutGroup>();
    column->padding = 8;
    column->spacing = 4;
    ui::Label("Title", panel, "Season pass");
    GameObject* holder = ui::Panel("PassHolder", panel, false);
    ui::Label("Label", holder, "Season pass holder: premium rewards open");
    static auto freeIcon = ui::FlatSprite("tier", Color(0.45f, 0.6f, 0.95f, 1.f));
    static auto premiumIcon = ui::FlatSprite("premium-tier", Color(0.93f, 0.76f, 0.25f, 1.f));
    auto row = [&](const std::vector<TierDefinition>& defs, bool premium, std::vector<Ref<TierView>>& cells) {
        const std::string name = premium ? "Premium" : "Free";
        ui::Label(name + "Title", panel, premium ? "Premium row" : "Free row");
        GameObject* line = ui::Row(name, panel, 136);
        for (size_t i = 0; i < defs.size(); ++i) {
            GameObject* cell = ui::Panel("Tier" + std::to_string(i), line);
            cell->GetComponent<RectTransform>()->set_sizeDelta({80, 0});
            auto* view = cell->AddComponent<TierView>();
            view->tier = SeasonCatalog::AddTier(*cell, defs[i]);
            view->icon = cell->AddComponent<Image>();  // the cell's face is the tier's picture
            view->icon->sprite = premium ? premiumIcon : freeIcon;
            view->icon->color = Color(1.f, 1.f, 1.f, 0.25f);
            view->icon->raycastTarget = false;
            view->infoText = ui::Label("Caption", cell);
            view->infoText->fontSize = 16;
            view->lockIcon = ui::Panel("Lock", cell, false);
            ui::Label("Label", view->lockIcon, "locked")->fontSize = 16;
            view->claimedIcon = ui::Panel("Claimed", cell, false);
            ui::Label("Label", view->claimedIcon, "claimed")->fontSize = 16;
            Ref<TierView> v = view;
            view->btn = ui::Button("Open", cell, "Open", [v] {
                if (v) v->Btn_Tier();
            });
            cells.push_back(view);
        }
    };
    row(tiers.freeTiers, false, season->freeTiers);
    row(tiers.premiumTiers, true, season->premiumTires);
    GameObject* popup = ui::Panel("TierPopup", panel, false);
    popup->AddComponent<Image>()->color = Color(0.1f, 0.13f, 0.18f, 1.f);
    season->ui->tierPopup = popup;
    season->ui->popupTierIcon = ui::Picture("Icon", popup);
    ui::FixedHeight(season->ui->popupTierIcon->gameObject(), 24);
    season->ui->claimMessageText = ui::Label("Message", popup);
    season->ui->tierClaimBtn = ui::Button("Claim", popup, "Claim");
    ui::Button("Close", popup, "Close", [popup] { popup->SetActive(false); });
    popup->transform()->SetSiblingIndex(1);  // under the title, above the rows: always on screen
    GameObject* greeting = Screen(canvas, "SeasonPassWelcome");
    ui::Label("Message", greeting, "Welcome, season pass holder! Your premium rewards are open.");
    ui::Button("Close", greeting, "Close", [greeting] { greeting->SetActive(false); });
    auto* initializer = panel->AddComponent<SeasonPassInitializer>();
    initializer->success = {holder};
    initializer->claimedPopup = greeting;
    season->initializer = initializer;
    ui::Button("Close", panel, "Close", [panel] { panel->SetActive(false); });
    ui::Button("SeasonTiers", modes, "Season pass", [panel, season] {
        panel->SetActive(true);
        season->UpdateDataUI();
    });
}

// The seasonal events of data/season/events.json, one card each, and the random-route event.
void BuildEvents(GameObject* canvas, GameObject* modes, MenuController* hub) {
    SeasonEvents events = SeasonCatalog::LoadEvents(CatalogLoader::DataDirectory());
    GameObject* keeper = GameObject::Create("SeasonalEvents");
    keeper->AddComponent<SeasonalEventsManager>()->config = events.events;
    GameObject* otherKeeper = GameObject::Create("OtherEvent");
    otherKeeper->AddComponent<OtherEventManager>()->busID = events.randomRouteBusId;

    GameObject* panel = Screen(canvas, "EventsPanel");
    auto* column = panel->GetComponent<VerticalLayoutGroup>();
    column->padding = 8;
    column->spacing = 4;
    auto* cards = panel->AddComponent<SeasonalEventHelper>();
    hub->seasonalEvent = cards;
    const Terminal* none = nullptr;
    for (size_t i = 0; i < events.events.size(); ++i) {
        const auto& e = events.events[i];
        GameObject* card = ui::Panel("Event" + std::to_string(i), panel);
        const Terminal* t = e.terminalIndex >= 0 && static_cast<size_t>(e.terminalIndex) < hub->terminalData->terminals.size()
                                ? &hub->terminalData->terminals[static_cast<size_t>(e.terminalIndex)]
                                : none;
        std::string where = t && e.routeIndex >= 0 && static_cast<size_t>(e.routeIndex) < t->availableRoutes.size()
                                ? t->terminalName + " to " + t->availableRoutes[static_cast<size_t>(e.routeIndex)].routeName
                                : std::string("a route");
        ui::Label("Title", card, "Mission: " + where);
        ui::Label("Reward", card,
                  e.rewardType == SeasonalEventsManager::EventsConfig::RewardType::BUS
                      ? "Reward: the premium bus " + e.rewardBusId
                      : NumberFormat::Composite("Reward: {0} coins", e.coin));
        SeasonalEventHelper::Data d;
        auto bar = [&](const std::string& name, const std::string& caption, int target, Ref<Slider>& slider, Ref<Text>& count) {
            GameObject* line = ui::Row(name, card, 28);
            Text* label = ui::Label("Caption", line, caption);
            label->GetComponent<RectTransform>()->set_sizeDelta({200, 28});
            GameObject* barGo = ui::Panel("Bar", line);
            barGo->GetComponent<RectTransform>()->set_sizeDelta({240, 20});
            ui::FixedHeight(barGo, 20);
            slider = barGo->AddComponent<Slider>();
            slider->set_maxValue(static_cast<float>(target));
            slider->set_wholeNumbers(true);
            count = ui::Label("Count", line);
            count->GetComponent<RectTransform>()->set_sizeDelta({80, 28});
        };
        bar("Ads", "Ads watched", e.targetWatchAdsAmount, d.adsSlider, d.adsCountText);
        bar("Trips", "Missions driven", e.targetTravelAmount, d.travelSlider, d.travelCountText);
        const int index = static_cast<int>(i);
        d.seasonalEventDriveBtn = ui::Button("Drive", card, "Start Mission", [cards, index] { cards->Btn_Drive(index); });
        d.btnText = FindChild(d.seasonalEventDriveBtn->gameObject(), "Label")->GetComponent<Text>();
        GameObject* claimed = ui::Panel("ClaimedPopup", card, false);
        ui::Label("Message", claimed, "Reward claimed!");
        ui::Button("Close", claimed, "Close", [claimed] { claimed->SetActive(false); });
        d.busClaimedPopup = claimed;
        cards->data.push_back(d);
    }
    GameObject* random = ui::Panel("RandomRoute", panel);
    ui::Label("Title", random, "Random route: a drive to a surprise destination");
    auto* other = random->AddComponent<OtherEventHelper>();
    GameObject* line = ui::Row("Arrivals", random, 28);
    other->usernameText = ui::Label("Name", line);
    other->usernameText->GetComponent<RectTransform>()->set_sizeDelta({400, 28});
    other->rewardText = ui::Label("Count", line);
    other->rewardText->GetComponent<RectTransform>()->set_sizeDelta({120, 28});
    ui::Button("Play", random, "Play", [other] { other->Btn_Play(); });
    ui::Button("Close", panel, "Close", [panel] { panel->SetActive(false); });
    ui::Button("Events", modes, "Events", [panel, cards, other] {
        panel->SetActive(true);
        cards->UpdateData();
        other->Init();
    });
}

}  // namespace

void BuildMenuScene() {
    auto terminals = CatalogLoader::Terminals();
    auto buses = CatalogLoader::Buses();
    GiveBusesShowModels(*buses);

    GameObject* canvas = ui::Canvas("MenuCanvas");
    // The menu applies the stored graphics level's resolution when it starts; its screens keep
    // the layout of the device's own resolution, scaled.
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    Resolution device = SettingsQIRO::BaseResolution();
    scaler->referenceResolution = {static_cast<float>(device.width), static_cast<float>(device.height)};
    scaler->matchWidthOrHeight = 0.5f;
    auto* hub = canvas->AddComponent<MenuController>();
    hub->terminalData = terminals;
    hub->allBuses = buses;
    auto* loader = canvas->AddComponent<LoginController>();
    loader->terminalData = terminals;
    loader->featureTest = GameSettings::GetString("featureTest", "false") == "true";
    auto* account = canvas->AddComponent<MainDatabaseController>();
    account->config = Config::FromSettings();
    hub->mainDBController = account;
    canvas->AddComponent<MenuDataUpdater>();

    BuildStrip(canvas, hub);
    BuildSelection(canvas, hub, terminals);
    ui::Button("Garage", FindChild(canvas, "Modes"), "Garage", [loader] { loader->LoadScene("Garage"); });
    GameObject* stage = ui::Panel("Stage", canvas);
    ui::Region(stage, {0.3f, 0}, {0.7f, 0.45f});
    auto* spawner = stage->AddComponent<MenuBusSpawner>();
    spawner->allBuses = buses;
    spawner->busHolder = stage->transform();
    stage->transform()->SetAsFirstSibling();  // the show bus's picture stands behind every screen
    hub->busSpawner = spawner;
    hub->seasonPassManager = BuildSeason(canvas);
    BuildUsernameChange(canvas);
    BuildShop(canvas, hub, buses);
    GameObject* modes = FindChild(canvas, "Modes");
    BuildSpinWheel(canvas, modes);
    BuildNews(canvas, modes);
    BuildMailbox(canvas, modes);
    BuildSeasonTiers(canvas, modes, hub->seasonPassManager.get());
    BuildEvents(canvas, modes, hub);
    // The event scenes: a coin hunt over a small map and the parking cup's bay.
    ui::Button("CoinEvent", modes, "Coin hunt", [] { SceneManager::LoadScene(kCoinEventScene); });
    ui::Button("ParkingCup", modes, "Parking cup", [] { SceneManager::LoadScene(kParkingCupScene); });
    BuildMultiplayer(canvas, hub, terminals, buses);
    // The strip's popups stand over the screens beside them, opaque, as popups do.
    for (const char* name : {"PrivacyNotice", "CoinFull"}) {
        GameObject* popup = FindChild(canvas, name);
        popup->AddComponent<Image>()->color = Color(0.05f, 0.07f, 0.1f, 1.f);
        popup->transform()->SetAsLastSibling();
    }
    BuildContinue(canvas, hub);
    BuildMenuSettings(canvas);  // over every screen but the loading panel
    // Every mode's button above the show bus, none under it: a shorter stage and a tighter column.
    ui::Region(stage, {0.3f, 0}, {0.7f, 0.34f});
    ui::Region(modes, {0.3f, 0.36f}, {0.7f, 1});
    if (auto* column = modes->GetComponent<VerticalLayoutGroup>()) {
        column->padding = 8;
        column->spacing = 2;
    }
    for (Transform* item : modes->transform()->children())
        if (auto* rt = item->gameObject()->GetComponent<RectTransform>(); rt && item->gameObject()->GetComponent<Button>())
            rt->set_sizeDelta({rt->sizeDelta().x, 32});
    // More modes than one column holds above the show bus: two columns, every button on the screen.
    if (auto* column = modes->GetComponent<VerticalLayoutGroup>()) column->set_enabled(false);
    auto* grid = modes->AddComponent<GridLayoutGroup>();
    grid->columns = 2;
    grid->cellHeight = 40;
    grid->spacing = {10, 6};
    grid->padding = 8;
    GameObject* loading = ui::Panel("LoadingPanel", canvas, false);
    GameObject* bar = ui::Panel("Bar", loading);
    ui::FixedHeight(bar, 24);
    hub->loadingBar = bar->AddComponent<Slider>();
    hub->loadingTxt = ui::Label("Text", loading);
    hub->sceneLoadingPanel = loading;
    hub->sceneLoader = canvas->AddComponent<SceneLoader>();
    BuildPurchasePanels(canvas, hub);
    BuildGate(canvas, loader);
}

void BuildTutorialScene() {
    auto terminals = CatalogLoader::Terminals();
    auto buses = CatalogLoader::Buses();
    GameObject* canvas = ui::Canvas("TutorialCanvas");
    auto* defaults = canvas->AddComponent<DefaultData>();
    defaults->startingCoins = std::stoi(GameSettings::GetString("startingCoins", "20000"));
    if (buses->normalBusSO && !buses->normalBusSO->buses.empty()) {
        const Bus& first = buses->normalBusSO->buses.front();
        defaults->defaultBusId = first.busID;
        defaults->defaultSkinId = first.skins.empty() ? "" : first.skins.front().skinID;
    }
    if (!terminals->terminals.empty()) {
        defaults->defaultTerminal = terminals->terminals.front().terminalId;
        if (!terminals->terminals.front().availableRoutes.empty())
            defaults->defaultRoute = terminals->terminals.front().availableRoutes.front().routeId;
    }
    defaults->defaultSteering = "steering1";
    defaults->defaultWheel = "wheel1";
    defaults->defaultHorn = "horn1";
    defaults->defaultHeadlight = "headlight1";
    defaults->defaultWindshield = "windshield1";
    defaults->defaultBumper = "bumper1";
    defaults->defaultCharm = "charm1";

    GameObject* form = ui::Panel("Form", canvas);
    GameObject* card = ui::Panel("Licence", canvas);
    ui::Region(form, {0.04f, 0}, {0.48f, 1});
    ui::Region(card, {0.52f, 0}, {0.96f, 1});
    GameObject* finished = ui::Panel("Finished", canvas, false);
    ui::Region(finished, {0.3f, 0}, {0.7f, 0.2f});
    auto* lc = canvas->AddComponent<LicenseController>();
    lc->defaultData = defaults;
    lc->firstStep = form;
    lc->lastStep = finished;
    lc->licenceParent = card->transform();
    // The finished card moves to the middle, above the step that ends the form.
    lc->lastSteplicensePos = Vector3(0, 0, 0);

    GameObject* picker = ui::Panel("Avatars", form);
    auto* avatars = picker->AddComponent<AvatarController>();
    avatars->avatarSelection = picker;
    avatars->previewImage = ui::Picture("Preview", picker);
    avatars->avatarHolder = ui::Row("Choices", picker, 72)->transform();
    const Color faces[] = {{0.9f, 0.55f, 0.4f}, {0.45f, 0.7f, 0.9f}, {0.55f, 0.85f, 0.5f}, {0.8f, 0.6f, 0.9f}};
    for (int i = 0; i < 4; ++i) avatars->avatars.push_back(ui::FlatSprite("avatar" + std::to_string(i), faces[i]));
    avatars->avatarVieew = [](GameObject& root) {
        root.AddComponent<RectTransform>()->set_sizeDelta({64, 64});
        auto* icon = root.AddComponent<Image>();
        auto* view = root.AddComponent<AvatarView>();
        view->avatarIcon = icon;
        view->border = ui::Panel("Border", &root, false);
        ui::Label("Label", view->border, "chosen");
        Ref<AvatarView> v = view;
        root.AddComponent<engine::Button>()->onClick.AddPersistentListener([v] {
            if (v) v->SelectButton();
        });
    };

    lc->faceImage = ui::Picture("Photo", card);
    avatars->licenseImage = lc->faceImage;
    ui::Button("Apply", picker, "Use this picture", [avatars] { avatars->Apply(); });

    lc->nameInput = ui::Field("Name", form, InputField::ContentType::Standard, 15);
    ui::Placeholder(lc->nameInput.get(), "Your name");
    lc->nationalityDropdown =
        ui::Dropdown("Nationality", form, {"Choose a nationality", "Ardenmoor", "Brynhollow", "Costavel", "Quellport"});
    auto marks = [](const std::string& name, GameObject* parent) {
        GameObject* holder = ui::Panel(name, parent);
        auto* v = holder->AddComponent<FieldValidator>();
        Text* ok = ui::Label("Valid", holder, "ok");
        Text* bad = ui::Label("Invalid", holder, "required");
        ok->gameObject()->SetActive(false);
        bad->gameObject()->SetActive(false);
        v->textsValid.push_back(ok);
        v->textsInvalid.push_back(bad);
        return v;
    };
    lc->nameValidator = marks("NameMark", form);
    lc->genderValidator = marks("NationalityMark", form);
    Ref<LicenseController> l = lc;
    lc->nameInput->onValueChanged.AddPersistentListener([l](std::string) {
        if (!l) return;
        l->SetName();
        l->ValidateUsername();
    });
    lc->nationalityDropdown->onValueChanged.AddPersistentListener([l](int) {
        if (l) l->SetGender();
    });
    ui::Button("Submit", form, "Create my licence", [lc] { lc->SubmitButton(); });
    GameObject* error = ui::Panel("Error", canvas, false);
    lc->commonErrorText = error->AddComponent<Text>();

    lc->idTextL = ui::Label("Number", card);
    lc->nameTextL = ui::Label("Name", card);
    lc->dobTextL = ui::Label("Born", card);
    lc->nationalityTextL = ui::Label("Nationality", card);
    lc->signatureText = ui::Label("Signature", card);
    GameObject* seal = ui::Panel("Seal", card, false);
    ui::Label("Stamp", seal, "ISSUED");
    lc->seal = seal;
    ui::Button("GoToMenu", finished, "Go to the menu", [lc] { lc->GotoMenu(); });
    // The first drive comes before the card.
    BuildTutorialDrive(lc, {form, card});
}

}  // namespace scenes
