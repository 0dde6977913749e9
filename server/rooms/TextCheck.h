#pragma once
// What the room service accepts as text from a client: well-formed UTF-8 everywhere (the Redis
// directory stores JSON, and every client decodes what it is relayed), and for names other
// players read, nothing that hides or reorders what they see.
#include <string>
#include <string_view>

#include "server/rooms/protocol/Messages.h"

namespace rooms {

bool IsUtf8(std::string_view s);
// Every string anywhere in a received message (keys, values, arguments) is well-formed UTF-8.
bool TextsAreUtf8(const msgpack::object& o);
// A name shown to other players: valid UTF-8 with no control, format (zero-width, direction
// override), private-use or unassigned characters, and not only spaces.
bool IsShowableName(std::string_view s);
// `s` percent-encoded for a URL: letters, digits, '-', '_' and the characters of `alsoKept` stay.
std::string PercentEncoded(std::string_view s, std::string_view alsoKept = {});

}  // namespace rooms
