/*
 * Reads whole files, and replaces files by writing a sibling temporary and renaming it over the
 * target once its data is flushed.
 */
#include "engine/core/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

bool WriteFileAtomic(const std::string& path, const std::string& content, unsigned mode) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // The temporary sits beside the target because rename cannot cross file systems; the process
    // id keeps two processes apart.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    // The umask can strip bits from the mode given here, so fchmod sets it again exactly.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    ::fchmod(fd, static_cast<mode_t>(mode));
    const char* p = content.data();
    size_t left = content.size();
    // write may take fewer bytes than asked, so p and left advance by what was accepted.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    bool ok = ::fsync(fd) == 0;
    // close comes first in the expression so that it runs even after a failed fsync.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    // On failure to open, out keeps its old content.
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace engine
