#pragma once

#include <string>

#include "control/hubfaces.h"

struct cJSON;
class ChangeFeed;

// Base of the web command classes: one object per request (made by createConfigure), or per
// push of a settings group (made by the hub). No object keeps state between requests.
class Configure {
public:
    explicit Configure(const HubFaces& faces);
    virtual ~Configure() = default;
    Configure(const Configure&) = delete;
    Configure& operator=(const Configure&) = delete;

    // Adds the command's current state to the response: 0, or -1 when a settings group
    // answered only "status" 402 (no web user logged in).
    virtual int GetConfigure(cJSON* response) = 0;
    // Applies the request, and may add to the response. kAnswered when the response is
    // complete; anything else has the dispatcher add GetConfigure's state after it. A required key
    // that is missing or of the wrong kind throws (requiredText): the dispatcher logs it and
    // answers what the response holds by then.
    virtual int SetConfigure(cJSON* request, cJSON* response) = 0;

    // The type word of the request that made the object, as it was sent (an alias keeps its
    // own form); empty for the objects the hub builds directly.
    std::string type;

    static constexpr int kAnswered = 1;

protected:
    static constexpr int kStatusOk = 200;
    static constexpr int kStatusNotLoggedIn = 402;
    // A change the settings database refused (a full disk): nothing of it was applied.
    static constexpr int kStatusNotStored = 500;

    bool webUserLoggedIn() const;
    // Adds "type" with the group's word unless the response already has a "type".
    static void addType(cJSON* response, const char* word);
    // The login gate of a settings group's read: "status" 200 and true while a web user is
    // logged in, else "status" 402 and false.
    bool addLoginStatus(cJSON* response) const;
    // The answer to a change that could not be stored: the group's "type" and "status"
    // kStatusNotStored, and no state after it (kAnswered).
    static int answerNotStored(cJSON* response, const char* word);
    // A stored number as the web page shows it: the text before its first '.'.
    static std::string beforeDot(const std::string& text);
    // The text of a key the request must carry (letter case of the key ignored); throws
    // std::invalid_argument when it is missing or not a string.
    static std::string requiredText(const cJSON* request, const char* key);

    // The hub, by concern.
    const HubFaces faces;
    // Where a change asked from the web is published, for the other ports to show.
    const ChangeFeed& feed;
};
