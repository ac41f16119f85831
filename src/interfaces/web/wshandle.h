#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "control/webnotifier.h"
#include "foundation/tinythread.h"

struct cJSON;

// The web front end: the websocket server on port 3000, and the hub's way to the web pages
// (control/webnotifier.h).
//
// Placeholder until the websocket server lands: its thread idles and no web client can
// connect, so a broadcast text reaches nobody; the last few texts are kept for the tests to
// take.
class WSHandle : public TinyThread, public WebNotifier {
public:
    static WSHandle& getInstance();

    // Queues a copy of the text for every connected web client.
    void BroadcastMessage(const std::string& text) override;
    bool AddSettingsGroup(const std::string& word, cJSON* object) override;
    // The texts broadcast since the last call (at most the last 32), oldest first.
    std::vector<std::string> TakeBroadcastMessages();

    // The firmware update's state as the web page reads it ("type" "usb_update" when the
    // object has no "type" yet, "status" and "error").
    void GetUsbUpdateStatus(cJSON* object);

protected:
    void run() override;

private:
    WSHandle() = default;

    std::mutex recentMutex;
    std::deque<std::string> recent;
};
