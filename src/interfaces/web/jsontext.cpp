/*
 * Prints a cJSON tree to a temporary buffer and returns a copy as a string.
 */
#include "interfaces/web/jsontext.h"

namespace {

// The buffer comes from cJSON's allocator, so the default delete would mismatch it.
struct PrintedDeleter {
    void operator()(char* text) const { cJSON_free(text); }
};

}  // namespace

std::string jsonText(const cJSON* object, bool indented) {
    const std::unique_ptr<char, PrintedDeleter> text(indented ? cJSON_Print(object)
                                                              : cJSON_PrintUnformatted(object));
    return text ? text.get() : "{}";
}
