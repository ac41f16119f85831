#pragma once

#include "control/boardreports.h"
#include "control/hubfaces.h"
#include "control/poweronsteps.h"
#include "control/standbyevents.h"

// The hub as the hardware layer reaches it: the faces of its concerns, the standby policy's
// events and answers, the power manager's steps and the board's reports. main makes it once for
// the process and hands it over with the board's parts (linkBoardParts); each object outlives
// the hardware's use of it.
struct BoardHub {
    HubFaces faces;
    StandbyEvents& policy;
    PowerOnSteps& powerOn;
    BoardReports& reports;
};
