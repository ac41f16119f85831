#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "control/hubfaces.h"
#include "foundation/tinythread.h"
#include "interfaces/web/websession.h"

struct cJSON;
class Configure;

// The answer to one web request: its text, and whether it is for the asking page alone.
struct WebReply {
    std::string text;
    bool isPrivate = false;
};

// The web front end: its thread runs the websocket server on port 3000, and cmdhandler turns
// each request of a page into its answer (the envelope every web command shares: request keys,
// reply layout, status codes, the token check and the direction rules).
class WSHandle : public TinyThread {
public:
    static WSHandle& getInstance();

    // The hub the web commands reach, given where the program is wired, before the thread
    // starts.
    void connect(const HubFaces& hubFaces);

    // Queues a copy of the text for every web page that has logged in. Any thread.
    void BroadcastMessage(const std::string& text);
    // The texts broadcast since the last call (at most the last 32), oldest first: what the
    // hub's unit tests read of its pushes.
    std::vector<std::string> TakeBroadcastMessages();

    // One request text of a page into the answer. The session is the page's: a valid token it
    // presents, or the one its login is handed, is kept there.
    WebReply cmdhandler(const std::string& request, WebSession& session);
    // The login, the token and the direction rules around the command's two operations: 0.
    int DispatchConfigure(Configure& command, cJSON* request, cJSON* reply, WebSession& session);
    // 2 for "put", 1 for "get", 0 for none or any other word.
    static int GetMsgDirectionType(const cJSON* request);

protected:
    void run() override;

private:
    WSHandle() = default;

    std::optional<HubFaces> faces;
    std::mutex recentMutex;
    std::deque<std::string> recent;
};
