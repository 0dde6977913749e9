#include "scenes/LoginScene.h"

#include "game/player/signin/Alert.h"
#include "game/player/signin/Authentication.h"
#include "game/player/signin/UIController.h"
#include "game/GameSettings.h"
#include "packages/signin/SignInScript.h"
#include "scenes/UiBuild.h"

namespace scenes {

using namespace engine;
using game::UIController;
using Type = InputField::ContentType;

namespace {

constexpr int kOffScreen = 2000;

// A panel that waits off screen, switched off, until a button slides it in.
GameObject* SlidingPanel(const std::string& name, GameObject* parent) {
    GameObject* panel = ui::Panel(name, parent, false);
    panel->GetComponent<RectTransform>()->set_anchoredPosition(Vector2(kOffScreen, 0));
    return panel;
}

void BuildToast(GameObject* canvas) {
    GameObject* toast = ui::Panel("Toast", canvas);
    // A box rising from the bottom edge: below the screen at its hidden position.
    auto* rt = toast->GetComponent<RectTransform>();
    rt->set_anchorMin({0.5f, 0});
    rt->set_anchorMax({0.5f, 0});
    rt->set_pivot({0.5f, 0});
    rt->set_sizeDelta({600, 0});
    auto* column = toast->GetComponent<VerticalLayoutGroup>();
    column->padding = 8;
    column->fitContent = true;
    rt->set_anchoredPosition(Vector2(0, game::Alert::kHiddenPosition));
    auto* alert = toast->AddComponent<game::Alert>();
    alert->transitionValue = 40;
    alert->background = toast->AddComponent<Image>();
    alert->titleText = ui::Label("Title", toast);
    alert->messageText = ui::Label("Message", toast);
    alert->closeButton = ui::Button("Close", toast, "X");
}

}  // namespace

void BuildLoginScreens() {
    GameObject* canvas = ui::Canvas("LoginCanvas");
    auto* c = canvas->AddComponent<UIController>();
    c->transitionValue = kOffScreen;
    c->config = game::Config::FromSettings();
    signin::SignInScript::tokenEndpoint =
        game::GameSettings::GetString("providerTokenUrl", c->config.identityToolkitUrl + "/provider/token");
    canvas->AddComponent<game::AuthApple>();

    GameObject* signIn = ui::Panel("SignInPanel", canvas);
    GameObject* signUp = SlidingPanel("SignUpPanel", canvas);
    GameObject* reset = SlidingPanel("ResetPanel", canvas);
    GameObject* confirm = SlidingPanel("ConfirmPanel", canvas);

    ui::Label("Title", signIn, "Sign in");
    GameObject* emailPass = ui::Panel("EmailPass", signIn);
    c->loginEmail = ui::Field("Email", emailPass, Type::EmailAddress);
    ui::Placeholder(c->loginEmail.get(), "E-mail address");
    c->loginPass = ui::Field("Password", emailPass, Type::Password);
    ui::Placeholder(c->loginPass.get(), "Password");
    ui::Button("SignIn", emailPass, "Sign in", [c] { c->Login(); });
    ui::Button("CreateAccount", emailPass, "Create an account", [c, signIn, signUp] {
        c->MoveOut(signIn);
        c->MoveIn(signUp);
    });
    ui::Button("ForgotPassword", emailPass, "Forgot password?", [c, signIn, reset] {
        c->MoveOut(signIn);
        c->MoveIn(reset);
    });
    c->emailPass = emailPass;
    c->google = ui::Button("Google", signIn, "Sign in with Google", [c] { c->GoogleLogin(); })->gameObject();
    c->facebook = ui::Button("Facebook", signIn, "Sign in with Facebook", [c] { c->FacebookLogin(); })->gameObject();
    c->apple = ui::Button("Apple", signIn, "Sign in with Apple", [c] { c->AppleLogin(); })->gameObject();
    auto* restrict = signIn->AddComponent<game::LoginRestrict>();
    restrict->appleLogin = c->apple;

    auto back = [c, signIn](GameObject* from) {
        return [c, signIn, from] {
            c->MoveOut(from);
            c->MoveIn(signIn);
        };
    };

    ui::Label("Title", signUp, "Create an account");
    c->regEmail = ui::Field("Email", signUp, Type::EmailAddress);
    ui::Placeholder(c->regEmail.get(), "E-mail address");
    c->regName = ui::Field("Name", signUp);
    ui::Placeholder(c->regName.get(), "Player name");
    c->regPass = ui::Field("Password", signUp, Type::Password);
    ui::Placeholder(c->regPass.get(), "Password");
    ui::Button("SignUp", signUp, "Sign up", [c] { c->SignUp(); });
    ui::Button("Back", signUp, "Back", back(signUp));

    ui::Label("Title", reset, "Reset the password");
    c->passResetEmail = ui::Field("Email", reset, Type::EmailAddress);
    ui::Placeholder(c->passResetEmail.get(), "E-mail address");
    ui::Button("Send", reset, "Send the link", [c] { c->ResetPassword(); });
    ui::Button("Back", reset, "Back", back(reset));

    ui::Label("Message", confirm, "Open the link we mailed you to confirm your address, then sign in.");
    ui::Button("Ok", confirm, "OK", [c, confirm, signUp, signIn] {
        c->MoveOut(confirm);
        c->MoveOut(signUp);
        c->MoveIn(signIn);
    });
    c->confirmPanel = confirm;

    GameObject* warning = SlidingPanel("WarningPanel", canvas);
    ui::Label("Message", warning, "This e-mail address already signs in another way. Use that sign-in.");
    ui::Button("Ok", warning, "OK", [c, warning] { c->MoveOut(warning); });
    c->warningPanel = warning;

    GameObject* nameInput = SlidingPanel("NameInputPanel", canvas);
    ui::Label("Title", nameInput, "Your name");
    c->nameInpuField = ui::Field("Name", nameInput);
    ui::Placeholder(c->nameInpuField.get(), "Player name");
    ui::Button("Confirm", nameInput, "Continue", [c] { c->UploadAppleData(); });
    c->nameInputPanel = nameInput;

    GameObject* profile = SlidingPanel("ZarvoProfile", canvas);
    c->nameText = ui::Label("Name", profile);
    c->emailText = ui::Label("Email", profile);
    c->zarvoCoinText = ui::Label("Cash", profile);
    c->totalGameText = ui::Label("TotalGames", profile);
    c->gamesText = ui::Label("Games", profile);
    c->zarvoProfile = profile;

    // Over the sign-in panels, opaque: until its button is pressed nothing behind it is used.
    GameObject* clear = ui::Panel("ClearPanel", canvas, false);
    clear->AddComponent<Image>()->color = Color(0.05f, 0.07f, 0.1f, 1.f);
    ui::Lines(ui::Label("Message", clear, "A new version is installed. Its first start clears the old data of this device."), 2);
    auto* clearer = clear->AddComponent<game::updateNclear>();
    ui::Button("Continue", clear, "Clear and close", [clearer] { clearer->UpdateAndClear(); });
    c->clearPanel = clear;

    Image* spinner = ui::Picture("Spinner", canvas);
    spinner->gameObject()->AddComponent<game::Rotator>();
    // In the lower right corner, clear of the panels.
    auto* spot = spinner->rectTransform();
    spot->set_anchorMin({1, 0});
    spot->set_anchorMax({1, 0});
    spot->set_anchoredPosition({-60, 60});
    BuildToast(canvas);
}

}  // namespace scenes
