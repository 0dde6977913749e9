#pragma once
// The outside web lookups the game makes, the analytics collector and the house-ad file host.
#include <memory>

#include "server/cloud/Http.h"
#include "server/cloud/Settings.h"
#include "server/common/Clock.h"

namespace cloud {

class WebServices {
public:
    // The time service tells the time of `clock` (the wall clock unless a test moves it).
    explicit WebServices(const Settings& settings, const server::Clock& clock = server::Clock::System());
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    // GET / (public-IP echo), GET /{ip}/json/, GET /data/client-ip, GET /api/Time/current/ip,
    // GET /v2/free/{ip}, POST /mp/collect and /debug/mp/collect, GET /admin/mp (what was collected),
    // GET /files/<name>.
    void Register(Router& router);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cloud
