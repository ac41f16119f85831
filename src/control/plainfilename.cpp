/*
 * Judges a name by its text alone, without touching the disk.
 */
#include "control/plainfilename.h"

// The explicit length 2 keeps the zero byte in the searched set.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}
