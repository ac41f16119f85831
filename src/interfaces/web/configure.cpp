/*
 * Supplies what the web commands share: the login gate, the common answers and the reading of
 * required text. The helpers write straight into the caller's response, so what they add stays
 * there when a command stops early.
 */
#include "interfaces/web/configure.h"

#include <stdexcept>

#include <cjson/cJSON.h>

#include "control/changefeed.h"

Configure::Configure(const HubFaces& faces) : faces(faces), feed(ChangeFeed::settings()) {}

void Configure::addType(cJSON* response, const char* word) {
    // cJSON appends without checking for an equal key, so this test prevents a second "type".
    if (!cJSON_HasObjectItem(response, "type"))
        cJSON_AddStringToObject(response, "type", word);
}

bool Configure::webUserLoggedIn() const {
    return faces.accounts.WebUserLoggedIn();
}

bool Configure::addLoginStatus(cJSON* response) const {
    const bool loggedIn = webUserLoggedIn();
    cJSON_AddNumberToObject(response, "status", loggedIn ? kStatusOk : kStatusNotLoggedIn);
    return loggedIn;
}

int Configure::answerNotStored(cJSON* response, const char* word) {
    addType(response, word);
    cJSON_AddNumberToObject(response, "status", kStatusNotStored);
    return kAnswered;
}

std::string Configure::beforeDot(const std::string& text) {
    // "12.5" gives "12"; without a '.' find returns npos and the whole text is kept.
    return text.substr(0, text.find('.'));
}

std::string Configure::requiredText(const cJSON* request, const char* key) {
    const cJSON* item = cJSON_GetObjectItem(request, key);
    // Also false for a null item, so a null request or an absent key throws as well.
    if (!cJSON_IsString(item))
        throw std::invalid_argument(std::string("missing or non-text key: ") + key);
    return item->valuestring;
}
