/*
 * Routes the outcome of each commit: into the ask open on the calling thread, or straight to the
 * connected renderers when there is none. One mutex guards both the renderer list and the
 * rendering.
 */
#include "control/changefeed.h"

#include <algorithm>
#include <utility>

#include "control/ask.h"

ChangeFeed& ChangeFeed::settings() {
    // Never destroyed: threads of the process may commit until it ends.
    static ChangeFeed* feed = new ChangeFeed();
    return *feed;
}

void ChangeFeed::connect(FeedRenderer* renderer) {
    std::lock_guard<std::mutex> lock(mutex_);
    renderers_.push_back(renderer);
}

void ChangeFeed::disconnect(FeedRenderer* renderer) {
    std::lock_guard<std::mutex> lock(mutex_);
    renderers_.erase(std::remove(renderers_.begin(), renderers_.end(), renderer), renderers_.end());
}

void ChangeFeed::publish(const FeedItem& item) const {
    // This thread holds the mutex while renderers run, so calling connect, disconnect or publish
    // from render would lock it twice.
    std::lock_guard<std::mutex> lock(mutex_);
    for (FeedRenderer* renderer : renderers_)
        renderer->render(item);
}

void ChangeFeed::committed(SettingChange change) const {
    if (Ask* ask = Ask::open())
        ask->take(std::move(change));
    else if (!change.rows.empty())
        publish(std::move(change));
}

// Without an open ask, a refusal is neither recorded nor published.
void ChangeFeed::refused() const {
    if (Ask* ask = Ask::open())
        ask->refuse();
}
