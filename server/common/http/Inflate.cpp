#include "server/common/http/Inflate.h"

#include <zlib.h>

namespace server::http {
namespace {

InflateResult Run(int windowBits, const std::string& in, std::size_t limit, std::string& out) {
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) return InflateResult::Broken;
    out.clear();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    char chunk[16384];
    int rc = Z_OK;
    InflateResult result = InflateResult::Ok;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            result = InflateResult::Broken;
            break;
        }
        const std::size_t produced = sizeof chunk - z.avail_out;
        if (produced > limit - out.size()) {
            result = InflateResult::TooLarge;
            break;
        }
        out.append(chunk, produced);
        if (rc == Z_OK && produced == 0 && z.avail_in == 0) {
            result = InflateResult::Broken;  // cut short
            break;
        }
    }
    inflateEnd(&z);
    return result;
}

}  // namespace

InflateResult Inflate(const std::string& encoding, const std::string& in, std::size_t limit, std::string& out) {
    if (encoding == "gzip" || encoding == "x-gzip") return Run(16 + MAX_WBITS, in, limit, out);
    const InflateResult wrapped = Run(MAX_WBITS, in, limit, out);
    if (wrapped != InflateResult::Broken) return wrapped;
    return Run(-MAX_WBITS, in, limit, out);
}

}  // namespace server::http
