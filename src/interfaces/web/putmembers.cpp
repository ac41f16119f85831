/*
 * Reads single members of a put: a missing member or one of another kind is reported to the
 * caller, while a text without a usable number throws.
 */
#include "interfaces/web/putmembers.h"

#include <stdexcept>

#include <cjson/cJSON.h>

#include "foundation/textnumber.h"

namespace {

// Far beyond any setting's range, and safe to negate.
constexpr long long kWholeNumberLimit = 1000000000;

}  // namespace

bool PutText(const cJSON* object, const std::string& key, std::string& text) {
    const cJSON* item = cJSON_GetObjectItem(object, key.c_str());
    // cJSON's type checks are false for null, so an absent member needs no test of its own.
    if (!cJSON_IsString(item))
        return false;
    text = item->valuestring;
    return true;
}

const cJSON* PutObject(const cJSON* object, const std::string& key) {
    const cJSON* item = cJSON_GetObjectItem(object, key.c_str());
    return cJSON_IsObject(item) ? item : nullptr;
}

int PutWholeNumber(const std::string& text) {
    long long value = 0;
    if (readLeadingInt(text, -kWholeNumberLimit, kWholeNumberLimit, value) != NumberRead::Ok)
        throw std::invalid_argument("not a whole number: " + text);
    // The cast loses nothing, because the limit of 1000000000 lies within an int's range.
    return static_cast<int>(value);
}

float PutDecimal(const std::string& text) {
    float value = 0;
    if (readDecimal(text, -kWholeNumberLimit, kWholeNumberLimit, value) != NumberRead::Ok)
        throw std::invalid_argument("not a number: " + text);
    return value;
}
