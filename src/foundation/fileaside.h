#pragma once

#include <string>
#include <vector>

// Moves a file that the program can no longer use out of its place, keeping it for whoever
// wants to look at it or mend it: it and those of its companion files (the path with one of the
// suffixes appended) that exist take the first free name "<path>.<mark>-<n>" (n from 1), the
// companions that name with their suffix. Nothing is ever overwritten: a name that any of them
// would take is skipped. The new name, or empty when nothing was moved (logged).
std::string moveFileAside(const std::string& path, const std::vector<std::string>& suffixes,
                          const std::string& mark);
