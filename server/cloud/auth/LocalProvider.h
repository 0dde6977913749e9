#pragma once
// The local provider sign-in stand-in: POST /provider/token {"providerId", "identity"} answers
// {"token", "email", "name"}, a provider identity token for that local identity, as Google,
// Facebook or Apple would hand one to the game. Registered only when the setting
// localProviderSignIn is on (scripts/play turns it on); off, the path is unknown.
#include "server/cloud/Http.h"
#include "server/cloud/Settings.h"

namespace cloud {

void RegisterLocalProvider(Router& router, const Settings& settings);

}  // namespace cloud
