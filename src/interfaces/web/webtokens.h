#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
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

    // One issued token as a page that showed it keeps it: what it opens is read from here
    // without searching the table, and turns to None the moment the token is revoked.
    class Grant {
    public:
        Grant(std::string token, Access access) : text(std::move(token)), kind(access) {}
        const std::string& token() const { return text; }
        Access access() const { return revoked ? Access::None : kind; }

    private:
        friend class WebTokens;
        const std::string text;
        const Access kind;
        std::atomic<bool> revoked{false};
    };
    using GrantPtr = std::shared_ptr<const Grant>;

    static WebTokens& getInstance();

    // A new token with that access (32 hexadecimal characters), or empty when no randomness is
    // at hand.
    std::string issue(Access access);
    // The held token equal to the text, or null when it was never issued or has been revoked.
    GrantPtr grant(const std::string& token) const;
    // What the token opens: None for a token that was never issued or has been revoked.
    Access access(const std::string& token) const;
    void revoke(const std::string& token);
    // Every token but the one given (which may be empty or unknown: then every token).
    void revokeAllBut(const std::string& token);
    // True while a token of a full login is held: a web user is logged in.
    bool anyFull() const;

private:
    WebTokens() = default;
    // The index of the token's entry, or entries.size(). Under the lock.
    size_t find(const std::string& token) const;
    // Takes the entry out of the table; whoever holds it sees it revoked. Under the lock.
    void drop(size_t index);

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Grant>> entries;  // oldest first
};
