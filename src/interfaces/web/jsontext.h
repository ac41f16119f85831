#pragma once

#include <memory>
#include <string>

#include <cjson/cJSON.h>

// A cJSON tree owned by the scope that made it.
struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// The tree as text: without blanks or line ends, or indented (a tab per level, a tab after each
// colon); "{}" when there is no memory to print it.
std::string jsonText(const cJSON* object, bool indented = false);
