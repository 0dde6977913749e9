#pragma once
// POST /admin/sessions: for services that keep a player connected longer than one request (the
// room server), whether each account still exists and which session generation its tokens must
// carry, so a deleted account or a changed password ends their sessions too.
#include "server/cloud/Http.h"
#include "server/cloud/Settings.h"
#include "server/cloud/auth/AuthService.h"

namespace cloud {

void RegisterSessionService(Router& router, const Settings& settings, const AuthService& auth);

}  // namespace cloud
