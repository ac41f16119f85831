#pragma once

#include "control/notice.h"

struct cJSON;
struct HubFaces;

// Adds to the object the current state of the settings group that shows the concern, as its
// web command class reports it.
void ReadSettingsGroup(Concern concern, const HubFaces& faces, cJSON* object);

// The word of the settings group that shows a concern.
const char* settingsGroupWord(Concern concern);
