#pragma once

#include "foundation/logdigest.h"

// The lines of the text ports that clients can cause as often as they like, each kind summed
// up when it comes fast (LogDigest).
extern LogDigest telnetOpened;
extern LogDigest telnetClosedBeforeLogin;
extern LogDigest telnetClosed;
extern LogDigest localOpened;
extern LogDigest localClosed;
extern LogDigest textRefused;
extern LogDigest textAcceptErrors;
extern LogDigest textConnectionErrors;
extern LogDigest telnetStrangersEnded;
extern LogDigest loginsRefused;
extern LogDigest overlongLines;
