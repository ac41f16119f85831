#pragma once

#include "control/changefeed.h"
#include "control/networkcontrol.h"

// The settings a text command answered about, shown to the web pages as their settings group
// while broadcast mode is on and a web user is logged in.
class WebAnnouncements : public FeedRenderer {
public:
    explicit WebAnnouncements(NetworkControl& network) : network_(network) {}

    void render(const FeedItem& item) override;

private:
    NetworkControl& network_;
};
