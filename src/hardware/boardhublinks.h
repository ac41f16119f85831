#pragma once

#include "control/hublinks.h"
#include "hardware/boardhub.h"

// Links the hub's hardware seam to the board: each interface to its board adapter, made once for
// the process; and the board's parts (the power manager, the monitoring, the panel LEDs) to the
// hub. The links to the layers above the hub are left as they are.
void linkBoardParts(HubLinks& links, const BoardHub& hub);
