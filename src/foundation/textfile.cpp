/*
 * Reads and replaces whole files through raw descriptors, carrying on when a signal interrupts a
 * read or write. A replacement first reads the present content and stops if nothing would change.
 * Otherwise the new file is completed under a temporary name, and the rename is the single step
 * that makes it visible; a failure before that removes the temporary file and leaves the target
 * alone.
 */
#include "foundation/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/logging.h"
#include "foundation/uniquefd.h"

namespace {

// write may take only a part, so each round offers the rest: if 4096 of 10000 bytes went out, the
// next call gets 5904. Empty content succeeds without a call.
bool writeAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t written = write(fd, content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// The rename itself reaches the disk once the directory is flushed.
void syncDirectory(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash is kept, so "/hosts" gives "/" rather than an empty name.
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        fsync(fd.get());
}

}  // namespace

bool readTextFile(const std::string& path, std::string& content) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return false;
    // Cleared only once the file is open: a failed open leaves the caller's text as it was, while
    // a later read error leaves the part read so far.
    content.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        content.append(buffer, static_cast<size_t>(count));
    }
}

FileReplace replaceTextFile(const std::string& path, const std::string& content) {
    std::string old;
    struct stat info {};
    const bool exists = stat(path.c_str(), &info) == 0;
    // A file that exists but cannot be read counts as changed and is replaced.
    if (exists && readTextFile(path, old) && old == content)
        return FileReplace::Unchanged;

    // Hidden, so that no one who looks for the file's siblings by a pattern (the presets) takes
    // a temporary file left by a killed process for one of them.
    const size_t slash = path.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    // "/etc/hosts" gives "/etc/.hosts.XXXXXX". It must be in the same directory, since rename
    // cannot cross file systems.
    const std::string temporary = path.substr(0, base) + "." + path.substr(base) + ".XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, NUL-terminated buffer.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const UniqueFd fd(mkostemp(name.data(), O_CLOEXEC));
    if (!fd.valid()) {
        LOG_ERROR("cannot make a file beside %s: %s", path.c_str(), strerror(errno));
        return FileReplace::Failed;
    }
    bool written = writeAll(fd.get(), content);
    if (written && exists)
        written = fchmod(fd.get(), info.st_mode & 07777) == 0 &&
                  fchown(fd.get(), info.st_uid, info.st_gid) == 0;
    // Flushed before the rename: otherwise the new name could reach the disk ahead of the data,
    // and a power loss would leave an empty or partial file.
    if (written)
        written = fsync(fd.get()) == 0 && rename(name.data(), path.c_str()) == 0;
    if (!written) {
        // Logged before unlink, which may change errno.
        LOG_ERROR("cannot replace %s: %s", path.c_str(), strerror(errno));
        unlink(name.data());
        return FileReplace::Failed;
    }
    syncDirectory(path);
    return FileReplace::Written;
}
