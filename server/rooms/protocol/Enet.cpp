#include "server/rooms/protocol/Enet.h"

#include <enet/enet.h>

#include <mutex>
#include <stdexcept>

namespace rooms::wire {

void InitEnetOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() != 0) throw std::runtime_error("cannot initialise ENet");
    });
}

}  // namespace rooms::wire
