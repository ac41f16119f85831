#pragma once

#include <string>

// The trigger operations as the text lines name them ("net", "eco", "mute"), beside the stored
// operations of the system row's trigger_operation.

// The stored operation of a typed word; null for a word that names none.
const std::string* storedTriggerOperation(const std::string& typed);
// The word of a stored operation; null for a text that is none.
const char* typedTriggerOperation(const std::string& stored);
