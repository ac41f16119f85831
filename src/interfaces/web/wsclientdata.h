#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "interfaces/web/websession.h"

// One web connection's own state, made when the connection is established and released at
// its close: the texts waiting to be written (shared between the connections a text goes to),
// the request being assembled from its pieces and the connection's session.
//
// The queue and the session are guarded by the lock, which any thread may take (after the
// client-list lock, never before it). The message being assembled and the closing flag belong
// to the service thread alone.
class WsClientData {
public:
    using Text = std::shared_ptr<const std::string>;

    enum class Assembly { Partial, Complete, TooBig, Ignored };

    // Adds a received piece; `last` when it ends its message. TooBig at the first piece that
    // takes the message past kWebMessageMax bytes: the connection is closing from then on.
    // Every piece of a closing connection is Ignored (the library may still hand over what it
    // had read or inflated before it stops).
    Assembly addPiece(const void* data, size_t length, bool last);
    // The assembled message; the next piece starts a new one.
    std::string takeMessage();
    // The connection is to be closed from its next writable callback.
    void startClosing();
    bool closing() const { return closingNow; }

    enum class Push { Queued, Overflow, Dropped };
    // Appends the text at the end of the queue. Overflow when that passes the queue's bounds:
    // the queue is dropped and the connection marked as overflowed, to be closed; nothing is
    // queued on it again (Dropped).
    Push push(const Text& text);
    // The answer to the page's own request and the session the request leaves, at once: a page
    // that the request logged in has its answer queued before any push can reach it.
    Push answer(const Text& text, const WebSession& session);
    // Takes the oldest text out of the queue (null when it is empty); `more` tells whether
    // others wait behind it.
    Text pop(bool& more);
    bool pending() const;
    bool overflowed() const;

    WebSession session() const;
    void setSession(const WebSession& session);
    // The session is logged in (WebSession::loggedIn).
    bool loggedIn() const;

private:
    Push pushLocked(const Text& text);

    mutable std::mutex lock;
    std::deque<Text> queue;
    size_t queuedBytes = 0;
    bool overflow = false;
    WebSession current;

    std::string message;
    bool closingNow = false;
};
