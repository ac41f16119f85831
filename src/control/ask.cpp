/*
 * Keeps the open Ask in a thread-local pointer, through which the change feed hands it the commits
 * and refusals of its own thread until the destructor publishes them together.
 */
#include "control/ask.h"

#include <cassert>
#include <utility>

#include "control/changefeed.h"

namespace {

thread_local Ask* openAsk = nullptr;

}  // namespace

Ask::Ask(const ChangeFeed& feed, Show show) : feed_(feed) {
    assert(!openAsk);
    asked_.show = show;
    openAsk = this;
}

Ask::~Ask() {
    openAsk = nullptr;
    if (!asked_.lines.empty())
        feed_.publish(std::move(asked_));
}

Ask* Ask::open() {
    return openAsk;
}

void Ask::take(SettingChange change) {
    // Set even for a change without rows, which is enough for WhenStored but not for WhenChanged.
    asked_.committed = true;
    if (!change.rows.empty())
        asked_.changes.push_back(std::move(change));
}
