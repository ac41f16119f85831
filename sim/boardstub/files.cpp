/*
 * Reads, writes and replaces files on plain descriptors, runs child programs, and splits lines and
 * paths. The writers share writeAll, and their errors, like a failed spawn, go through failed(),
 * which prints the text for errno. readText prints nothing and leaves errno to its caller. Files
 * are opened close-on-exec, and runProgram also closes inherited descriptors in the child.
 */
#include "files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace {

// A short write goes on from where it stopped. A write that takes zero bytes counts as failure,
// since repeating it could loop forever.
bool writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t count = write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

// Returns false so that a caller can report and fail in one statement.
bool failed(const char* what, const std::string& path) {
    std::fprintf(stderr, "boardstub: cannot %s %s: %s\n", what, path.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

std::optional<std::string> readText(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(fd, buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // close may change errno, which the caller needs to tell a missing file from a read
            // error.
            const int error = errno;
            close(fd);
            errno = error;
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(count));
    }
    close(fd);
    return text;
}

bool appendText(const std::string& path, const std::string& text) {
    // With O_APPEND each write lands at the file's current end, so commands running at once do not
    // overwrite each other's log lines.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return failed("open", path);
    const bool written = writeAll(fd, text);
    close(fd);
    return written || failed("write", path);
}

bool writeText(const std::string& path, const std::string& text) {
    // O_TRUNC empties the file before the first byte is written, so a failure can leave it empty
    // or partial. Where the old content must survive, replaceText is the one to use.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return failed("open", path);
    const bool written = writeAll(fd, text);
    close(fd);
    return written || failed("write", path);
}

bool replaceText(const std::string& path, const std::string& text) {
    struct stat info {};
    // The file must already exist, because the new one takes over its mode.
    if (stat(path.c_str(), &info) != 0)
        return failed("read", path);
    // The temporary file sits in the same directory because rename cannot cross file systems.
    // Readers then see either the old file or the complete new one.
    std::string temporary = directoryOf(path) + "/tmpXXXXXX";
    // mkostemp replaces the X's in place, so the string now holds the name that rename and unlink
    // need.
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failed("create a file beside", path);
    // mkostemp creates the file as 0600. The old permission bits are set before the rename, so the
    // file never stands under its final name with the wrong mode; the mask drops the file type
    // bits.
    const bool written = writeAll(fd, text) && fchmod(fd, info.st_mode & 07777) == 0;
    close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        // Reported before unlink, which could change errno.
        failed("replace", path);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// A final line end adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// argv must not be empty, and argv[0] must be a path, since posix_spawn does not search PATH.
int runProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t child = -1;
    const int error = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        // posix_spawn returns its error instead of setting errno, which failed() reads.
        errno = error;
        failed("run", argv[0]);
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    // An exit with 3 gives 3; an end by SIGKILL gives -9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

bool isDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// "/a/b" gives "/a", "a//b" gives "a", "/a" gives "/" and a bare "a" gives an empty string.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    std::string head = path.substr(0, slash + 1);
    const size_t last = head.find_last_not_of('/');
    return last == std::string::npos ? head : head.substr(0, last + 1);
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
