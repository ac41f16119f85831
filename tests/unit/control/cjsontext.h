/*
 * Holds parsed cJSON trees in a unique_ptr, so a test that returns early still frees them.
 */
#pragma once

#include <memory>
#include <string>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

// cJSON documents of the tests: owned, parsed and printed.
struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

inline Json parse(const std::string& text) {
    Json json(cJSON_Parse(text.c_str()));
    // Not fatal: malformed text fails the test, yet the caller still gets a null pointer.
    EXPECT_TRUE(json) << text;
    return json;
}

inline std::string printed(const Json& json) {
    char* text = cJSON_PrintUnformatted(json.get());
    // Copied because the next call frees cJSON's buffer.
    const std::string result = text;
    cJSON_free(text);
    return result;
}
