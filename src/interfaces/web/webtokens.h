#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// The web login tokens: each successful login gets one of its own, made from the kernel's
// random source and held in memory only, so a restart revokes them all. A page keeps the token
// it was handed and sends it back with every request.
//
// A token of a login with the factory credentials opens only the account commands (the
// password and user name changes, logout and the heartbeat). At most kWebTokensMax tokens are
// held; beyond them the oldest is revoked. Any thread; the lock is a leaf.
class WebTokens {
public:
    enum class Access { None, Account, Full };

    static WebTokens& getInstance();

    // A new token with that access (32 hexadecimal characters), or empty when no randomness is
    // at hand.
    std::string issue(Access access);
    // What the token opens: None for a token that was never issued or has been revoked.
    Access access(const std::string& token) const;
    void revoke(const std::string& token);
    // Every token but the one given (which may be empty or unknown: then every token).
    void revokeAllBut(const std::string& token);
    // True while a token of a full login is held: a web user is logged in.
    bool anyFull() const;

private:
    struct Entry {
        std::string token;
        Access access;
    };

    WebTokens() = default;
    // The index of the token's entry, or entries.size(). Under the lock.
    size_t find(const std::string& token) const;

    mutable std::mutex mutex;
    std::vector<Entry> entries;  // oldest first
};
