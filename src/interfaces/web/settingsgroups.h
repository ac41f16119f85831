#pragma once

#include <string>

#include "control/notice.h"

struct cJSON;
struct HubFaces;

// Adds to the object the current state of the settings group that the word names, as its web
// command class reports it ("system_settings", "input_settings", "output_settings" and
// "eq_settings", "mixer_settings", "ducking_settings", "other_output_settings",
// "serial_port_settings"): false, with the object untouched, for another word.
bool ReadSettingsGroup(const std::string& word, const HubFaces& faces, cJSON* object);

// The word of the settings group that shows a concern.
const char* settingsGroupWord(Concern concern);
