#pragma once
// Bounded inflation of gzip and deflate request bodies: a small body cannot grow past the limit.
#include <cstddef>
#include <optional>
#include <string>

namespace server::http {

enum class InflateResult { Ok, TooLarge, Broken };

// encoding: "gzip", "x-gzip" or "deflate" (zlib-wrapped, or raw as some clients send it).
InflateResult Inflate(const std::string& encoding, const std::string& in, std::size_t limit, std::string& out);

}  // namespace server::http
