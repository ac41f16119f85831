#include "foundation/fileaside.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/logging.h"

namespace {

// How many kept copies of one file are looked past for a free name.
constexpr int kAsideNamesMax = 100;

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Links every existing one of the files to its new name: false, none linked, when one could
// not be (errno tells why; EEXIST when a new name is taken).
bool linkAll(const std::vector<std::string>& from, const std::vector<std::string>& to) {
    for (size_t i = 0; i < from.size(); ++i) {
        if (i > 0 && !exists(from[i]))
            continue;
        if (link(from[i].c_str(), to[i].c_str()) != 0) {
            const int error = errno;
            for (size_t j = 0; j < i; ++j)
                unlink(to[j].c_str());
            errno = error;
            return false;
        }
    }
    return true;
}

}  // namespace

std::string moveFileAside(const std::string& path, const std::vector<std::string>& suffixes,
                          const std::string& mark) {
    // The file first, then its companions.
    std::vector<std::string> from{path};
    for (const std::string& suffix : suffixes)
        from.push_back(path + suffix);
    for (int n = 1; n <= kAsideNamesMax; ++n) {
        const std::string aside = path + "." + mark + "-" + std::to_string(n);
        std::vector<std::string> to{aside};
        for (const std::string& suffix : suffixes)
            to.push_back(aside + suffix);
        if (!linkAll(from, to)) {
            if (errno == EEXIST)
                continue;
            LOG_ERROR("cannot keep %s as %s: %s", path.c_str(), aside.c_str(), strerror(errno));
            return "";
        }
        // The companions go first: one left behind would be taken for the new file's own.
        for (size_t i = from.size(); i-- > 0;) {
            if (unlink(from[i].c_str()) != 0 && errno != ENOENT) {
                LOG_ERROR("cannot remove %s once kept as %s: %s", from[i].c_str(), to[i].c_str(),
                          strerror(errno));
                return "";
            }
        }
        return aside;
    }
    LOG_ERROR("cannot keep %s aside: %d kept copies are there already", path.c_str(),
              kAsideNamesMax);
    return "";
}
