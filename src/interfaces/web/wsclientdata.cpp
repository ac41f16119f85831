/*
 * Holds one connection's incoming message and its outgoing queue, both bounded. Pieces collect in
 * message until the last one arrives and takeMessage hands the whole over; outgoing texts enter
 * through push or answer and leave through pop. Passing either bound is final: closingNow and
 * overflow are set here and not reset.
 */
#include "interfaces/web/wsclientdata.h"

#include "interfaces/web/constants.h"

WsClientData::Assembly WsClientData::addPiece(const void* data, size_t length, bool last) {
    if (closingNow)
        return Assembly::Ignored;
    // Written as a subtraction because a sum could wrap; message.size() stays within
    // kWebMessageMax, so the difference cannot. A piece that fills the message exactly still fits.
    if (length > kWebMessageMax - message.size()) {
        startClosing();
        return Assembly::TooBig;
    }
    message.append(static_cast<const char*>(data), length);
    return last ? Assembly::Complete : Assembly::Partial;
}

std::string WsClientData::takeMessage() {
    std::string taken;
    taken.swap(message);
    return taken;
}

void WsClientData::startClosing() {
    closingNow = true;
    // Swapping with a temporary releases the buffer at once, where clear() may keep its capacity.
    std::string().swap(message);
}

WsClientData::Push WsClientData::push(const Text& text) {
    std::lock_guard<std::mutex> guard(lock);
    return pushLocked(text);
}

WsClientData::Push WsClientData::answer(const Text& text, const WebSession& session) {
    std::lock_guard<std::mutex> guard(lock);
    const Push pushed = pushLocked(text);
    // Set under the same lock as the push, and even when the answer was dropped.
    current = session;
    return pushed;
}

WsClientData::Push WsClientData::pushLocked(const Text& text) {
    if (overflow)
        return Push::Dropped;
    // queuedBytes never exceeds kWebQueueBytes, so the subtraction cannot wrap. With 100 bytes of
    // room left, a text of 100 is queued and one of 101 overflows.
    if (queue.size() >= kWebQueueTexts || text->size() > kWebQueueBytes - queuedBytes) {
        overflow = true;
        // Only this connection's references go; other connections keep the shared texts.
        queue.clear();
        queuedBytes = 0;
        return Push::Overflow;
    }
    queue.push_back(text);
    queuedBytes += text->size();
    return Push::Queued;
}

WsClientData::Text WsClientData::pop(bool& more) {
    std::lock_guard<std::mutex> guard(lock);
    more = false;
    if (queue.empty())
        return nullptr;
    Text text = std::move(queue.front());
    queue.pop_front();
    // Must mirror what pushLocked added, or the byte bound drifts.
    queuedBytes -= text->size();
    more = !queue.empty();
    return text;
}

bool WsClientData::pending() const {
    std::lock_guard<std::mutex> guard(lock);
    return !queue.empty();
}

bool WsClientData::overflowed() const {
    std::lock_guard<std::mutex> guard(lock);
    return overflow;
}

WebSession WsClientData::session() const {
    std::lock_guard<std::mutex> guard(lock);
    return current;
}

void WsClientData::setSession(const WebSession& session) {
    std::lock_guard<std::mutex> guard(lock);
    current = session;
}

bool WsClientData::loggedIn() const {
    std::lock_guard<std::mutex> guard(lock);
    return current.loggedIn();
}
