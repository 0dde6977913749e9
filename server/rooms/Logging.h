#pragma once
// The room server's log lines, through the one log writer the servers share.
#include <fmt/format.h>

#include <utility>

#include "server/common/Log.h"

namespace rooms {

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    // Escaped whole: names and uids come from outside.
    server::Log::Line("citybus-rooms: " + server::Log::Escape(fmt::format(format, std::forward<Args>(args)...)));
}

}  // namespace rooms
