/*
 * Turns the engine's reachability state into the panel's visibility: CheckConnection shows the
 * panel while no network is reachable and hides it otherwise.
 */
#include "game/shared/InternetChecker.h"

namespace game {

using namespace engine;

bool InternetChecker::IsConnectedToInternet() const {
    return Application::internetReachability != NetworkReachability::NotReachable;
}

void InternetChecker::CheckConnection() {
    if (noInternetPanel) noInternetPanel->SetActive(!IsConnectedToInternet());
}

void InternetChecker::Exit() { Application::Quit(); }

}  // namespace game
