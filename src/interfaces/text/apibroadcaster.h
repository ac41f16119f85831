#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "control/textannouncer.h"

class ApiCommand;

// The fan-out of text lines to every live text command connection (both TCP servers and the
// serial port). Connections join when they are fully built and leave before they are torn
// down; the lock is held for a whole fan-out, writes included, so no connection goes away
// while it is written to. Lock order: this lock, then a serial port's write lock.
class ApiBroadcaster : public TextAnnouncer {
public:
    // The daemon's one fan-out, which every text connection joins.
    static ApiBroadcaster& getInstance();

    // Broadcast mode ("broadcast_enable"); read without the lock.
    std::atomic<bool> enabled{true};

    bool BroadcastEnabled() override { return enabled; }
    void SetBroadcastEnabled(bool on) override { enabled = on; }
    void Announce(const std::string& line) override;

    void addCommand(ApiCommand* command);
    void removeCommand(ApiCommand* command);

    // To every connection but the sender, in the order they joined.
    void broadcastExcept(const ApiCommand* sender, const char* data, int length);
    void sendToAll(const char* data, int length);
    // Formats the line; a caller's text goes in as an argument ("%s"), never as the format.
    void broadcast(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::mutex mutex;
    std::vector<ApiCommand*> connections;
};
