#include "scenes/MenuShop.h"

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UITree.h"
#include "game/menu/MysteryBox.h"
#include "game/menu/ShopUI.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

using Reward = MysteryBox::RewardMystery;

Reward R(std::string name, MysteryBox::Rarity rarity, MysteryBox::Type type, int amount, std::string bus = {},
         std::string skin = {}) {
    Reward r;
    r.name = std::move(name);
    r.rarity = rarity;
    r.type = type;
    r.amount = amount;
    r.busId = std::move(bus);
    r.skinId = std::move(skin);
    return r;
}
using Rarity = MysteryBox::Rarity;
using Kind = MysteryBox::Type;

// The boxes on sale: a cheap one and a dear one, each with its commons, rares and ultra-rares.
std::vector<MysteryBox::Rewards> Boxes() {
    return {
        {5000, nullptr,
         {R("2K coins", Rarity::Common, Kind::Coin, 2000),
          R("6K coins", Rarity::Common, Kind::Coin, 6000),
          R("1 multiplayer ticket", Rarity::Common, Kind::Ticket, 1),
          R("nothing", Rarity::Common, Kind::Empty, 0),
          R("25K coins", Rarity::Rare, Kind::Coin, 25000),
          R("Metrolink 12", Rarity::Rare, Kind::Bus, 30000, "bus2", "bus2_s1"),
          R("Aurora", Rarity::UltraRare, Kind::Bus, 150000, "prem1P", "prem1P_s1")}},
        {20000, nullptr,
         {R("10K coins", Rarity::Common, Kind::Coin, 10000),
          R("25K coins", Rarity::Common, Kind::Coin, 25000),
          R("3 multiplayer tickets", Rarity::Common, Kind::Ticket, 3),
          R("Strada L", Rarity::Rare, Kind::Bus, 60000, "bus3", "bus3_s1"),
          R("80K coins", Rarity::Rare, Kind::Coin, 80000),
          R("Titan", Rarity::UltraRare, Kind::Bus, 300000, "prem2P", "prem2P_s1")}},
    };
}

void BuildMysteryBox(GameObject* canvas) {
    GameObject* panel = ui::Panel("MysteryBoxPanel", canvas, false);
    ui::Region(panel, {0.05f, 0.05f}, {0.95f, 0.95f});
    panel->AddComponent<Image>()->color = Color(0.12f, 0.13f, 0.16f, 0.98f);
    auto* box = panel->AddComponent<MysteryBox>();
    box->rewards = Boxes();
    box->mysteryboxCanvas = panel->AddComponent<CanvasGroup>();
    box->menuCanvas = FindChild(canvas, "Modes")->AddComponent<CanvasGroup>();
    GameObject* choices = ui::Row("Boxes", panel, 48);
    for (int i = 0; i < static_cast<int>(box->rewards.size()); ++i)
        ui::Button("Box" + std::to_string(i), choices, i == 0 ? "Bronze box" : "Gold box", [box, i] { box->Btn_BoxSelect(i); });
    box->iconRewardBus = ui::Picture("BoxPicture", panel);
    box->btnPriceText = ui::Button("Open", panel, "", [box] { box->Btn(); })->GetComponentInChildren<Text>(true);
    box->rewardItem = ui::Picture("Reward", panel);
    ui::Button("Back", panel, "Back", [box, panel] {
        box->Btn_Back();
        box->LookBus();
        panel->SetActive(false);
    });
    GameObject* claim = ui::Panel("ClaimPopup", canvas, false);
    ui::Region(claim, {0.3f, 0.3f}, {0.7f, 0.7f});
    claim->AddComponent<Image>()->color = Color(0.12f, 0.13f, 0.16f, 0.98f);
    box->popupClaim = claim;
    box->iconClaim = ui::Picture("Icon", claim);
    box->msgText = ui::Label("Message", claim);
    ui::Button("Claim", claim, "Claim", [box, claim] {
        box->Btn_Claim();
        claim->SetActive(false);
    });
    auto popup = [&](const std::string& name, const std::string& text) {
        GameObject* p = ui::Panel(name, canvas, false);
        ui::Region(p, {0.3f, 0.3f}, {0.7f, 0.7f});
        p->AddComponent<Image>()->color = Color(0.12f, 0.13f, 0.16f, 0.98f);
        ui::Label("Message", p, text);
        ui::Button("Ok", p, "OK", [p] { p->SetActive(false); });
        return p;
    };
    box->popupEmptyBox = popup("EmptyBoxPopup", "The box was empty");
    box->popupLowCoin = popup("LowCoinPopup", "Not enough coins");
    box->popupFailed = popup("BoxFailedPopup", "The box could not be opened. Nothing was charged.");
    box->Btn_BoxSelect(0);
    ui::Button("MysteryBox", FindChild(canvas, "Modes"), "Mystery box", [box, panel] {
        panel->SetActive(true);
        box->Btn_Mysterybox();
        box->LookBox();
    });
}

}  // namespace

void BuildShop(GameObject* canvas, MenuController* hub, const std::shared_ptr<AllBusesScriptable>& buses) {
    GameObject* panel = ui::Panel("ShopPanel", canvas, false);
    ui::Region(panel, {0.05f, 0.05f}, {0.95f, 0.95f});
    panel->AddComponent<Image>()->color = Color(0.12f, 0.13f, 0.16f, 0.98f);
    auto* shop = panel->AddComponent<ShopUI>();
    hub->shopUI = shop;
    shop->allBuses = buses;
    GameObject* tabs = ui::Row("Tabs", panel, 48);
    const char* names[] = {"Buses", "Cash", "Coins"};
    for (int i = 0; i < 3; ++i) {
        engine::Button* b = ui::Button(names[i], tabs, names[i], [shop, i] { shop->ItemTypeBtn(i); });
        b->GetComponent<RectTransform>()->set_sizeDelta({300, 44});
        GameObject* mark = ui::Panel("Chosen", b->gameObject(), i == 0);
        ui::Label("Label", mark, "*");
        shop->itemBtnVisuals.push_back(mark);
    }
    GameObject* view = ui::Panel("View", panel);
    shop->shopScrollRect = view->AddComponent<ScrollRect>();
    shop->busHolder = ui::Panel("Buses", view)->GetComponent<RectTransform>();
    shop->cashHolder = ui::Panel("Cash", view, false)->GetComponent<RectTransform>();
    ui::Label("Note", shop->cashHolder->gameObject(), "Cash is bought in the account's store.");
    shop->coinsHolder = ui::Panel("Coins", view, false)->GetComponent<RectTransform>();
    shop->shopScrollRect->content = shop->busHolder;
    // The view is a window onto the list, short enough that Close stays on a wide phone's screen;
    // the list hangs from its top and the scroll view moves it, not a layout.
    ui::FixedHeight(view, 300);
    view->GetComponent<VerticalLayoutGroup>()->set_enabled(false);
    for (RectTransform* holder : {shop->busHolder.get(), shop->cashHolder.get(), shop->coinsHolder.get()}) {
        holder->set_anchorMin({0, 1});
        holder->set_anchorMax({1, 1});
        holder->set_pivot({0.5f, 1});
        holder->set_sizeDelta({0, holder->sizeDelta().y});
        holder->set_anchoredPosition({0, 0});
    }
    struct Pack {
        const char* name;
        float coins;
        int cash;
    };
    for (const Pack& p : {Pack{"Coins10K", 10000, 5}, Pack{"Coins60K", 60000, 25}}) {
        engine::Button* b = ui::Button(p.name, shop->coinsHolder->gameObject(),
                                       std::to_string(static_cast<int>(p.coins / 1000)) + "K coins for " +
                                           std::to_string(p.cash) + " cash");
        auto* pack = b->gameObject()->AddComponent<CoinView>();
        pack->coinAmount = p.coins;
        pack->zarvoCoin = p.cash;
        b->onClick.AddPersistentListener([pack] { pack->Btn(); });
    }
    shop->busPrefab = [](GameObject& root) {
        root.AddComponent<RectTransform>()->set_sizeDelta({420, 60});
        auto* column = root.AddComponent<VerticalLayoutGroup>();
        column->fitContent = true;
        column->controlChildSize = true;
        column->spacing = 2;
        root.AddComponent<Image>()->color = Color(0.25f, 0.27f, 0.32f, 1.f);
        auto* card = root.AddComponent<PremiumBusDataHolder>();
        card->bannerImage = ui::Picture("Banner", &root);
        card->busBrandName = ui::Label("Brand", &root);
        card->busModelName = ui::Label("Model", &root);
        card->busDetails = ui::Label("Details", &root);
        card->priceText = ui::Label("Price", &root);
        root.AddComponent<engine::Button>()->onClick.AddPersistentListener([card] { card->BuyBtn(); });
    };
    GameObject* confirm = ui::Panel("ConfirmPopup", panel, false);
    shop->busBuyConfirmPanel = confirm;
    shop->busName = ui::Label("Title", confirm);
    shop->busImage = ui::Picture("Picture", confirm);
    shop->busBuyConfirmBtn = ui::Button("Confirm", confirm, "Buy");
    ui::Button("Cancel", confirm, "Cancel", [confirm] { confirm->SetActive(false); });
    shop->loadingPanel = ui::Panel("Loading", panel, false);
    ui::Label("Label", shop->loadingPanel, "Please wait...");
    GameObject* message = ui::Panel("Message", panel, false);
    shop->busBuyMessagePanel = message;
    shop->busBuyMessageText = ui::Label("Text", message);
    ui::Button("Ok", message, "OK", [message] { message->SetActive(false); });
    ui::Button("Close", panel, "Close", [panel] { panel->SetActive(false); });
    ui::Button("Shop", FindChild(canvas, "Modes"), "Shop", [shop, panel] {
        panel->SetActive(true);
        if (shop->busHolder && shop->busHolder->transform()->childCount() == 0) shop->SpawnBus();
        shop->ItemTypeBtn(0);
    });
    BuildMysteryBox(canvas);
}

}  // namespace scenes
