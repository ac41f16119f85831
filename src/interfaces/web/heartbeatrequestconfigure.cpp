/*
 * Answers a page's heartbeat with a fixed status, consulting neither the request, the login state
 * nor the hub.
 */
#include "interfaces/web/heartbeatrequestconfigure.h"

#include <cjson/cJSON.h>

int HeartbeatRequestConfigure::GetConfigure(cJSON*) {
    return 0;
}

int HeartbeatRequestConfigure::SetConfigure(cJSON*, cJSON* response) {
    cJSON_AddStringToObject(response, "type", "heartbeat_request");
    cJSON_AddNumberToObject(response, "status", kStatusOk);
    return 0;
}
