/*
 * Answers the pages' requests and passes the hub's broadcasts to the websocket server. A request
 * goes through cmdhandler, which parses it and has createConfigure make the command its "type"
 * names, then through DispatchConfigure, which checks the token and calls the command's get or
 * set; all of them fill one reply object. connect must come before run and cmdhandler, as both
 * dereference faces. A broadcast is also kept in recent, under a mutex of its own.
 */
#include "interfaces/web/wshandle.h"

#include <cstring>
#include <exception>
#include <memory>

#include <cjson/cJSON.h>

#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "interfaces/web/configure.h"
#include "interfaces/web/constants.h"
#include "interfaces/web/createconfigure.h"
#include "interfaces/web/inputsettle.h"
#include "interfaces/web/jsontext.h"
#include "interfaces/web/libwsserverbase.h"
#include "interfaces/web/logmask.h"
#include "interfaces/web/webtokens.h"

namespace {

constexpr size_t kRecentTexts = 32;

constexpr int kStatusUnreadable = 401;
constexpr int kStatusBadToken = 402;
constexpr int kDirectionNone = 0;
constexpr int kDirectionGet = 1;
constexpr int kDirectionPut = 2;

// The valid token the request's "token" names, or null.
WebTokens::GrantPtr requestGrant(const cJSON* request) {
    // An absent key gives null, which cJSON_IsString refuses, so a missing token and one of the
    // wrong type end alike.
    const cJSON* token = cJSON_GetObjectItem(request, "token");
    return cJSON_IsString(token) ? WebTokens::getInstance().grant(token->valuestring) : nullptr;
}

// The answer to a text that names no command: "status" 401, indented.
std::string unreadable(cJSON* reply) {
    cJSON_AddNumberToObject(reply, "status", kStatusUnreadable);
    return jsonText(reply, true);
}

// What a token of a factory-credential login may do: change the credentials, log out, beat.
bool isAccountCommand(const std::string& type) {
    return type == "password" || type == "user_name" || type == "logout" ||
           type == "heartbeat_request";
}

// Looks through the raw text before it is parsed, so any request containing the word stays out of
// the receive log. This decides about logging alone, not about how the request is handled.
bool isHeartbeat(const std::string& text) {
    return text.find("heartbeat_request") != std::string::npos;
}

}  // namespace

WSHandle& WSHandle::getInstance() {
    // Never destroyed: its thread runs until the process ends.
    static WSHandle* instance = new WSHandle();
    return *instance;
}

void WSHandle::connect(const HubFaces& hubFaces) {
    faces.emplace(hubFaces);
    InputSettle::getInstance().connect(hubFaces.inputs);
}

void WSHandle::run() {
    LibWSServerBase::getInstance().run_server(kWebSocketPort, faces->device);
}

void WSHandle::BroadcastMessage(const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(recentMutex);
        recent.push_back(text);
        // The 33rd text pushes out the first, so the list stays bounded when nobody takes the
        // texts.
        if (recent.size() > kRecentTexts)
            recent.pop_front();
    }
    // Called after recentMutex is released, so that mutex is not held while the server does its
    // work.
    LibWSServerBase::getInstance().BroadcastMessage(text);
}

std::vector<std::string> WSHandle::TakeBroadcastMessages() {
    std::lock_guard<std::mutex> lock(recentMutex);
    std::vector<std::string> texts(recent.begin(), recent.end());
    recent.clear();
    return texts;
}

WebReply WSHandle::cmdhandler(const std::string& text, WebSession& session) {
    const JsonPtr reply(cJSON_CreateObject());
    if (!isHeartbeat(text))
        LOG_DEBUG("receive web json msg: %s", loggedText(text).c_str());
    // Declared outside the try because the final return needs it even after an exception.
    std::string type;
    // An exception does not cost the page its answer: the reply goes out with whatever had been
    // added to it by then.
    try {
        // Parsed by length, so the parser does not depend on a terminating null.
        const JsonPtr request(cJSON_ParseWithLength(text.data(), text.size()));
        if (!request) {
            // The text is in the line above (unless it names the heartbeat): only its length.
            const std::string length = "(" + std::to_string(text.size()) + " bytes)";
            LOG_DEBUG("cJSON_Parse %s failed!!", length.c_str());
            const std::string answer = unreadable(reply.get());
            LOG_DEBUG("response: %s", maskSecrets(answer).c_str());
            return {answer, false};
        }
        const cJSON* typeItem = cJSON_GetObjectItem(request.get(), "type");
        if (!cJSON_IsString(typeItem)) {
            LOG_DEBUG("exit 401");
            return {unreadable(reply.get()), false};
        }
        type = typeItem->valuestring;
        LOG_DEBUG("cmdtype %s", LogExcerpt(type).c_str());

        // An unknown type gets status 401 like an unreadable text, but through the last return:
        // unindented and without "num".
        const std::shared_ptr<Configure> command = createConfigure(type, *faces);
        if (!command) {
            cJSON_AddNumberToObject(reply.get(), "status", kStatusUnreadable);
        } else {
            // Echoed back to the page: 7 returns as 7, "7" as a string returns as 0, and an absent
            // num is left out.
            if (const cJSON* num = cJSON_GetObjectItem(request.get(), "num"))
                cJSON_AddNumberToObject(reply.get(), "num",
                                        cJSON_IsNumber(num) ? num->valueint : 0);
            DispatchConfigure(*command, request.get(), reply.get(), session);
        }
    } catch (const std::exception& error) {
        // The error may quote what the page sent.
        LOG_DEBUG("%s", LogExcerpt(error.what()).c_str());
    }
    // The login answer carries the token: it is for the asking page alone.
    return {jsonText(reply.get()), type == "login"};
}

// The order of the checks is the access rule: login first, then the one read open to all, then the
// token, and only then the direction. A command placed above the token check would be open to
// every page.
int WSHandle::DispatchConfigure(Configure& command, cJSON* request, cJSON* reply,
                                WebSession& session) {
    if (command.type == "login") {
        // Runs before the token check, since a page logging in has no token to show yet.
        command.SetConfigure(request, reply);
        // The command puts a new token into the reply, and its grant is looked up from there. A
        // reply without one leaves the session as it was.
        const cJSON* token = cJSON_GetObjectItemCaseSensitive(reply, "token");
        if (cJSON_IsString(token))
            session.grant = WebTokens::getInstance().grant(token->valuestring);
        return 0;
    }
    // The product identifier is for any page, before any login.
    if (command.type == "configure" && !cJSON_HasObjectItem(request, "changed_item")) {
        // Reached only without "changed_item"; a "configure" request that has it goes on to the
        // token check like other commands.
        command.GetConfigure(reply);
        return 0;
    }
    // A token of a factory-credential login opens the account commands alone.
    const WebTokens::GrantPtr grant = requestGrant(request);
    // An Account token passes with "password" but gets 402 for a settings group. A refused request
    // leaves the session's earlier grant in place.
    if (!grant || (!isAccountCommand(command.type) && grant->access() != WebTokens::Access::Full)) {
        cJSON_AddNumberToObject(reply, "status", kStatusBadToken);
        return 0;
    }
    // Kept before the command runs. Should the command revoke this very token, the session sees
    // it, as both refer to the same Grant.
    session.grant = grant;
    // Without a usable direction no operation runs, yet the token has already been taken into the
    // session; the reply then holds at most the echoed "num".
    switch (GetMsgDirectionType(request)) {
        case kDirectionGet:
            command.GetConfigure(reply);
            break;
        case kDirectionPut:
            // A change is answered with the group's new state.
            if (command.SetConfigure(request, reply) != Configure::kAnswered)
                command.GetConfigure(reply);
            // With kAnswered the command has filled the reply itself, and a read on top would add
            // to it.
            break;
        default:
            break;
    }
    return 0;
}

// The words must match exactly, so "PUT" counts as no direction. A missing or non-string value
// returns early and is not logged; an unknown word is.
int WSHandle::GetMsgDirectionType(const cJSON* request) {
    const cJSON* direction = cJSON_GetObjectItem(request, "direction");
    if (!cJSON_IsString(direction))
        return kDirectionNone;
    if (strcmp(direction->valuestring, "put") == 0)
        return kDirectionPut;
    if (strcmp(direction->valuestring, "get") == 0)
        return kDirectionGet;
    LOG_DEBUG("value: %s", LogExcerpt(direction->valuestring).c_str());
    return kDirectionNone;
}
