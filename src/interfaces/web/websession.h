#pragma once

#include <string>

// What one web connection has shown of itself: the login token it last presented that was
// valid, or the one a login handed it. The connection counts as logged in while that token is
// still valid; only such connections receive the settings, the events and other pages' replies.
struct WebSession {
    std::string token;
};
