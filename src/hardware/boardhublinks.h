#pragma once

#include "control/hublinks.h"

// Links the hub's hardware seam to the board: each interface to its board adapter, made once for
// the process. The links to the layers above the hub are left as they are.
void linkBoardParts(HubLinks& links);
