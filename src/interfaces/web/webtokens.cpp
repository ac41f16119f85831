/*
 * Issues, looks up and revokes login tokens in one table shared by all threads. Table and sessions
 * point to the same Grant, so a revocation reaches a page that looks nothing up, and the Grant
 * lives on for as long as a page holds it. The public members that touch the table take the mutex,
 * while find and drop rely on their caller holding it. New entries go to the back, which makes
 * index 0 the oldest.
 */
#include "interfaces/web/webtokens.h"

#include <sys/random.h>

#include <algorithm>
#include <cstdio>

#include "foundation/logging.h"
#include "interfaces/web/constants.h"

namespace {

constexpr size_t kTokenBytes = 16;

// Every byte compared, so the time taken tells nothing about where the texts differ.
bool sameText(const std::string& a, const std::string& b) {
    // Issued tokens are all 32 characters long, so leaving early here gives away nothing about
    // their content.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

WebTokens& WebTokens::getInstance() {
    // Never deleted, so threads still running at exit cannot meet a destroyed table.
    static WebTokens* instance = new WebTokens();
    return *instance;
}

std::string WebTokens::issue(Access access) {
    unsigned char bytes[kTokenBytes];
    // A short read counts as a failure too: a token is made of 16 fresh bytes or not at all.
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        LOG_ERROR("no randomness for a web login token: the login is refused");
        return "";
    }
    std::string token;
    for (const unsigned char byte : bytes) {
        // Two digits and the terminating null. The padding in %02x keeps the length fixed: byte 10
        // becomes "0a", not "a".
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", byte);
        token += hex;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Making room before the append keeps the table within kWebTokensMax.
    if (entries.size() >= kWebTokensMax)
        drop(0);
    entries.push_back(std::make_shared<Grant>(token, access));
    return token;
}

size_t WebTokens::find(const std::string& token) const {
    if (token.empty())
        return entries.size();
    size_t found = entries.size();
    // Every entry is compared, wherever the token is.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (sameText(entries[i]->text, token))
            found = i;
    }
    return found;
}

void WebTokens::drop(size_t index) {
    // Marked before the erase, which shifts the later entries and may free the Grant.
    entries[index]->revoked = true;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

WebTokens::GrantPtr WebTokens::grant(const std::string& token) const {
    std::lock_guard<std::mutex> lock(mutex);
    const size_t index = find(token);
    return index < entries.size() ? entries[index] : nullptr;
}

WebTokens::Access WebTokens::access(const std::string& token) const {
    // grant() takes the mutex itself; locking it here as well would deadlock, as std::mutex is not
    // recursive.
    const GrantPtr found = grant(token);
    return found ? found->access() : Access::None;
}

void WebTokens::revoke(const std::string& token) {
    std::lock_guard<std::mutex> lock(mutex);
    const size_t index = find(token);
    if (index < entries.size())
        drop(index);
}

void WebTokens::revokeAllBut(const std::string& token) {
    std::lock_guard<std::mutex> lock(mutex);
    const size_t kept = find(token);
    // Walking backwards keeps the lower indexes valid while entries are erased. With three entries
    // and kept 1, it drops 2, passes over 1 and drops 0; an unknown token gives kept 3, which i
    // never reaches, so all go.
    for (size_t i = entries.size(); i-- > 0;) {
        if (i != kept)
            drop(i);
    }
}

bool WebTokens::anyFull() const {
    std::lock_guard<std::mutex> lock(mutex);
    return std::any_of(entries.begin(), entries.end(), [](const std::shared_ptr<Grant>& entry) {
        return entry->kind == Access::Full;
    });
}
