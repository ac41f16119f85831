/*
 * Translates trigger words in both directions by position: entry k of kTypedWords pairs with entry
 * k of the allowed words in the trigger_operation rule. Both lookups compare exactly and stop at
 * the shorter list, so a length mismatch leaves words unmatched instead of reading past an end.
 */
#include "interfaces/text/triggeroperationwords.h"

#include <cstddef>
#include <vector>

#include "foundation/settingtables.h"

namespace {

// In the order of the field's stored words: network standby, low-power standby, mute.
constexpr const char* kTypedWords[] = {"net", "eco", "mute"};
constexpr size_t kOperations = sizeof kTypedWords / sizeof kTypedWords[0];

const std::vector<std::string>& storedOperations() {
    return settingOf(&SystemSetting::trigger_operation).rule.allowedWords();
}

}  // namespace

const std::string* storedTriggerOperation(const std::string& typed) {
    const std::vector<std::string>& stored = storedOperations();
    for (size_t k = 0; k < kOperations && k < stored.size(); ++k) {
        // "eco" matches at k = 1 and yields the address of the second allowed word, not a copy.
        if (typed == kTypedWords[k])
            return &stored[k];
    }
    return nullptr;
}

const char* typedTriggerOperation(const std::string& stored) {
    const std::vector<std::string>& operations = storedOperations();
    for (size_t k = 0; k < kOperations && k < operations.size(); ++k) {
        if (stored == operations[k])
            return kTypedWords[k];
    }
    return nullptr;
}
