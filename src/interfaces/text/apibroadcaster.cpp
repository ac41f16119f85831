/*
 * Fans text lines out to the joined connections under one lock. Announce, sendToAll and broadcast
 * all end in broadcastExcept, which checks the broadcast switch and then writes to one connection
 * after another, so a slow write delays the others and any join or leave.
 */
#include "interfaces/text/apibroadcaster.h"

#include <algorithm>
#include <cstdarg>

#include "interfaces/text/apicommand.h"
#include "interfaces/text/formattedtext.h"

ApiBroadcaster& ApiBroadcaster::getInstance() {
    // Never destroyed: connections of detached threads leave it until the process ends.
    static ApiBroadcaster* instance = new ApiBroadcaster();
    return *instance;
}

void ApiBroadcaster::Announce(const std::string& line) {
    sendToAll(line.data(), static_cast<int>(line.size()));
}

void ApiBroadcaster::addCommand(ApiCommand* command) {
    std::lock_guard<std::mutex> lock(mutex);
    connections.push_back(command);
}

void ApiBroadcaster::removeCommand(ApiCommand* command) {
    std::lock_guard<std::mutex> lock(mutex);
    // A pointer that never joined leaves the list as it is.
    connections.erase(std::remove(connections.begin(), connections.end(), command),
                      connections.end());
}

void ApiBroadcaster::broadcastExcept(const ApiCommand* sender, const char* data, int length) {
    if (!enabled)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    for (ApiCommand* command : connections) {
        if (command != sender)
            command->write(data, length);
    }
}

void ApiBroadcaster::sendToAll(const char* data, int length) {
    // No joined connection equals the null sender, so none is skipped.
    broadcastExcept(nullptr, data, length);
}

void ApiBroadcaster::broadcast(const char* format, ...) {
    // Checked before formatting to spare the work; broadcastExcept checks again.
    if (!enabled)
        return;
    va_list args;
    va_start(args, format);
    const FormattedText text(format, args);
    va_end(args);
    sendToAll(text.data(), text.size());
}
