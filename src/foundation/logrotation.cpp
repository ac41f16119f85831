/*
 * Shifts the archives up from the highest number down, so that no rename overwrites one still to
 * be moved.
 */
#include "foundation/logrotation.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

int rotateLogFile(const LogRule& rule) {
    unsigned archives = 0;
    while ((rule.maxArchives == 0 || archives < rule.maxArchives) &&
           access(rule.archivePath(archives).c_str(), F_OK) == 0)
        ++archives;
    // With maxArchives 3 and archives 0 to 2 present, 2 is deleted, 1 becomes 2, 0 becomes 1 and
    // the file becomes 0.
    if (rule.maxArchives > 0 && archives == rule.maxArchives)
        unlink(rule.archivePath(--archives).c_str());
    for (unsigned number = archives; number > 0; --number)
        rename(rule.archivePath(number - 1).c_str(), rule.archivePath(number).c_str());
    if (rename(rule.path.c_str(), rule.archivePath(0).c_str()) != 0 && errno != ENOENT)
        return -1;
    return 0;
}
