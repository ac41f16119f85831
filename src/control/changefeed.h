#pragma once

#include <mutex>
#include <variant>
#include <vector>

#include "control/asked.h"
#include "control/notice.h"
#include "control/settingchange.h"

// What the feed carries: a stored change made outside any ask, what a port asked with the
// changes made inside it, or a notice.
using FeedItem = std::variant<SettingChange, Asked, Notice>;

// A port's rendering of the feed in its own protocol, connected by main.
class FeedRenderer {
public:
    virtual ~FeedRenderer() = default;
    // On the publishing thread, in publishing order. A SettingChange may come while the hub
    // holds its settings or policy lock: take only the port's own leaf locks, never call the
    // hub, never store.
    virtual void render(const FeedItem& item) = 0;
};

// The stored changes of the settings, each published once by the commit that stored it.
class ChangeFeed {
public:
    // The settings' one feed, as they have one database.
    static ChangeFeed& settings();

    void connect(FeedRenderer* renderer);
    void disconnect(FeedRenderer* renderer);
    // To each renderer, in connection order.
    void publish(const FeedItem& item) const;
    // A commit's change (empty when it had nothing new to store): into the ask open on this
    // thread, else published unless empty.
    void committed(SettingChange change) const;
    // A commit the database refused: the ask open on this thread did not store all it asked.
    void refused() const;

private:
    // Held while rendering, so that a renderer is not disconnected in the middle of a rendering.
    mutable std::mutex mutex_;
    std::vector<FeedRenderer*> renderers_;
};
