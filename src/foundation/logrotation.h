#pragma once

#include "foundation/logrule.h"

// Moves the rule's file to its newest archive, each older archive up one number, and removes
// the archive beyond the rule's count. 0 when the file was moved or was not there; -1 (errno
// set) when it is still in place.
int rotateLogFile(const LogRule& rule);
