// Bytes as one message a web page sends, through the request dispatcher: parsing, the token
// and direction rules and the command classes. Each input is played twice: by a page that has
// shown no token, and by one that holds a token of a full login, issued afresh for the input
// (the dictionary's placeholder token in the input stands for it, so the tokened commands are
// reached too). Checks that every answer is a JSON object and that a page only ever keeps the
// token it was given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <cjson/cJSON.h>

#include "boardhub.h"
#include "daemonhub.h"
#include "foundation/clock.h"
#include "interfaces/web/webtokens.h"
#include "interfaces/web/wshandle.h"

namespace {

// Stands for the page's token in an input (also in cmdhandler.dict).
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
// The settings puts' fades and settle times pass a thousand times faster.
constexpr int kClockSpeed = 1000;

void fail(const char* what, const std::string& reply) {
    fprintf(stderr, "%s: %s\n", what, reply.c_str());
    abort();
}

void play(const std::string& request, WebSession session, const std::string& token) {
    const WebReply reply = WSHandle::getInstance().cmdhandler(request, session);
    const std::unique_ptr<cJSON, void (*)(cJSON*)> answer(cJSON_Parse(reply.text.c_str()),
                                                          cJSON_Delete);
    if (!cJSON_IsObject(answer.get()))
        fail("the answer is no JSON object", reply.text);
    if (session.grant && session.grant->token() != token)
        fail("the page keeps a token that is not valid", session.grant->token());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    boardHub();
    Clock::setSpeed(kClockSpeed);
    // The hub as the daemon starts it, so the settings puts reach the board's power manager,
    // LEDs and audio chain, and the text connections they announce to.
    SystemControl& hub = startDaemonHub();
    // Logged in, so the settings reads answer in full; a stored password that no text
    // matches, so no login spends time hashing.
    UserRecord user = hub.faces().accounts.GetUserRecord();
    user.status = 1;
    user.passwd = "-";
    hub.faces().accounts.KeepUserRecord(user);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string request(reinterpret_cast<const char*>(data), size);
    play(request, WebSession{}, "");
    const std::string token = WebTokens::getInstance().issue(WebTokens::Access::Full);
    for (size_t at = request.find(kToken); at != std::string::npos;
         at = request.find(kToken, at + token.size()))
        request.replace(at, token.size(), token);
    play(request, WebSession{WebTokens::getInstance().grant(token)}, token);
    return 0;
}
