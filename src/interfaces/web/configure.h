#pragma once

#include <string>

struct cJSON;
class ApiBroadcaster;

// Base of the web command classes: one object per request, or per push of a settings group.
//
// Placeholder until the web request dispatcher lands: only the settings groups' reads exist,
// which the hub uses to push a group to the web pages.
class Configure {
public:
    Configure();
    virtual ~Configure() = default;
    Configure(const Configure&) = delete;
    Configure& operator=(const Configure&) = delete;

    // Adds the command's current state to the response: 0, or -1 when a settings group
    // answered only "status" 402 (no web user logged in).
    virtual int GetConfigure(cJSON* response) = 0;

protected:
    static constexpr int kStatusOk = 200;
    static constexpr int kStatusNotLoggedIn = 402;

    static bool webUserLoggedIn();
    // Adds "type" with the group's word unless the response already has a "type".
    static void addType(cJSON* response, const char* word);
    // The login gate of a settings group's read: "status" 200 and true while a web user is
    // logged in, else "status" 402 and false.
    static bool addLoginStatus(cJSON* response);
    // A stored number as the web page shows it: the text before its first '.'.
    static std::string beforeDot(const std::string& text);

    // The text connections' fan-out; not owned.
    ApiBroadcaster* broadcaster;
    // The request's type word; empty for the objects the hub builds directly.
    std::string type;
};
