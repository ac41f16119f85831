// Bytes as one message a web page sends, through the request dispatcher: parsing, the token
// and direction rules and the command classes that exist. Each input is played twice: by a
// page that has shown no token, and by one that holds the current token (which the
// dictionary knows, so the tokened commands are reached too). Checks that every answer is a
// JSON object and that a page only ever keeps a valid token.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <cjson/cJSON.h>

#include "boardhub.h"
#include "foundation/clock.h"
#include "hardware/boardhubhardware.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/web/wshandle.h"

namespace {

// The login token while fuzzing (also in cmdhandler.dict).
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
// The settings puts' fades and settle times pass a thousand times faster.
constexpr int kClockSpeed = 1000;

void fail(const char* what, const std::string& reply) {
    fprintf(stderr, "%s: %s\n", what, reply.c_str());
    abort();
}

void play(const std::string& request, WebSession session) {
    const WebReply reply = WSHandle::getInstance().cmdhandler(request, session);
    const std::unique_ptr<cJSON, void (*)(cJSON*)> answer(cJSON_Parse(reply.text.c_str()),
                                                          cJSON_Delete);
    if (!cJSON_IsObject(answer.get()))
        fail("the answer is no JSON object", reply.text);
    if (!session.token.empty() && session.token != kToken)
        fail("the page keeps a token that is not valid", session.token);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SystemControl& hub = boardHub();
    Clock::setSpeed(kClockSpeed);
    // What the settings puts reach below the hub: the board's power manager, LEDs and audio
    // chain, and the text connections they announce to.
    hub.hardware = std::make_unique<BoardHubHardware>();
    hub.outputHandle = hub.hardware->CreateOutputHandle();
    hub.inputHandle = hub.hardware->CreateInputHandle();
    hub.texts = &ApiBroadcaster::getInstance();
    hub.withRecords([&hub] {
        hub.token = kToken;
        // Logged in, so the settings reads answer in full; a stored password that no text
        // matches, so no login spends time hashing.
        hub.user.status = 1;
        hub.user.passwd = "-";
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string request(reinterpret_cast<const char*>(data), size);
    play(request, WebSession{});
    play(request, WebSession{kToken});
    return 0;
}
