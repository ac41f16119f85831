#pragma once

#include <string>

struct cJSON;

// The web pages as the hub notifies them. The board's is WSHandle (src/interfaces/web), which
// main gives the hub before init. Any thread may call it.
class WebNotifier {
public:
    virtual ~WebNotifier() = default;

    // Queues a copy of the text for every web page that has logged in (or shown a valid
    // token); dropped when none has.
    virtual void BroadcastMessage(const std::string& text) = 0;
    // Adds to the object the current state of the settings group the word names, as the web
    // page reads it: "system_settings", "input_settings", "output_settings" (also for
    // "eq_settings"), "mixer_settings", "ducking_settings", "other_output_settings",
    // "serial_port_settings", and the firmware update's "update_status". False, with the
    // object untouched, for any other word.
    virtual bool AddSettingsGroup(const std::string& word, cJSON* object) = 0;
};
