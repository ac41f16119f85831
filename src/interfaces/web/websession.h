#pragma once

#include "interfaces/web/webtokens.h"

// What one web connection has shown of itself: the login token it last presented that was
// valid, or the one a login handed it. The page keeps the token's grant, so whether it is
// logged in is known without searching the token table, and ends when the token is revoked.
struct WebSession {
    WebTokens::GrantPtr grant;

    // A valid token of a full login: the page receives the settings, the events and the other
    // logged-in pages' replies.
    bool loggedIn() const { return grant && grant->access() == WebTokens::Access::Full; }
    // A valid token of any login: the page has shown the credentials.
    bool hasToken() const { return grant && grant->access() != WebTokens::Access::None; }
};
