#pragma once

#include "control/changefeed.h"

class ApiBroadcaster;

// What the web pages asked, and their notices, shown to every text connection in the text
// port's own lines, as the text commands show theirs (nothing while broadcast mode is off).
class TextAnnouncements : public FeedRenderer {
public:
    explicit TextAnnouncements(ApiBroadcaster& broadcaster) : broadcaster_(broadcaster) {}

    void render(const FeedItem& item) override;

private:
    ApiBroadcaster& broadcaster_;
};
