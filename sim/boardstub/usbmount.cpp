/*
 * Mounts and unmounts simulated USB sticks by running the system's own tools. mountStick checks
 * that the device and its fixture folder exist, mounts a tmpfs and copies the folder into it. The
 * tmpfs carries the device's name as its source, which is how stickMountedOn recognises it in
 * /proc/mounts before unmountStick runs umount. Calls that do not fit these forms end with 0 and
 * change nothing.
 */
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "files.h"

namespace {

constexpr const char* kUsbFixtures = "/board/usb";
// util-linux mount and umount: mount failure.
constexpr int kMountFailed = 32;
constexpr const char* kStickPrefix = "/dev/sd";

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The arguments that are neither options nor option values.
Arguments positional(const Arguments& args) {
    Arguments words;
    for (size_t i = 0; i < args.size(); ++i) {
        // Skips the option's value too: "-t vfat /dev/sda1 /mnt" leaves the last two words. Other
        // options are dropped alone.
        if (args[i] == "-t" || args[i] == "-o")
            ++i;
        else if (!startsWith(args[i], "-"))
            words.push_back(args[i]);
    }
    return words;
}

// /proc/mounts lists real paths, so a target reached through a symbolic link must be resolved to
// match. A path that cannot be resolved is compared as given.
std::string resolved(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? real : path;
}

// A stick (a /dev/sd* source) is mounted on the target, as /proc/mounts lists the mounts.
bool stickMountedOn(const std::string& target) {
    const std::string point = resolved(target);
    for (const std::string& line : splitLines(readText("/proc/mounts").value_or(""))) {
        const size_t end = line.find(' ');
        if (end == std::string::npos)
            continue;
        // The mount point is the second field: in "/dev/sda1 /mnt/usb tmpfs" the spaces are at 9
        // and 18, so 8 characters are taken from 10.
        const size_t pointEnd = line.find(' ', end + 1);
        if (startsWith(line, kStickPrefix) && line.substr(end + 1, pointEnd - end - 1) == point)
            return true;
    }
    return false;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int mountStick(const Arguments& args) {
    const Arguments words = positional(args);
    // Remounts of the root and the like change nothing on the board.
    if (words.size() != 2 || !startsWith(words[0], kStickPrefix))
        return 0;
    const std::string& source = words[0];
    const std::string& target = words[1];
    const std::string fixture = std::string(kUsbFixtures) + "/" + baseName(source);
    struct stat info {};
    // The device only has to exist; its type and content are not looked at.
    if (stat(source.c_str(), &info) != 0 || !isDirectory(fixture)) {
        std::fprintf(stderr, "mount: %s: wrong fs type, bad option, bad superblock on %s\n",
                     target.c_str(), source.c_str());
        return kMountFailed;
    }
    // A tmpfs needs no device, so source serves only as the name shown in the mount list.
    const int status =
        runProgram({"/usr/bin/mount", "-t", "tmpfs", "-o", "mode=0755", source, target});
    if (status != 0)
        return status;
    // The "/." copies the folder's contents, hidden files included, rather than the folder itself.
    return runProgram({"/usr/bin/cp", "-a", fixture + "/.", target}) == 0 ? 0 : 1;
}

int unmountStick(const Arguments& args) {
    const Arguments words = positional(args);
    if (words.size() != 1)
        return 0;
    const std::string& target = words[0];
    if (stickMountedOn(target))
        return runProgram({"/usr/bin/umount", target});
    std::fprintf(stderr, "umount: %s: not mounted.\n", target.c_str());
    return kMountFailed;
}
