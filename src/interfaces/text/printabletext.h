#pragma once

#include <string>

// The text as a reply or a trace line may carry it back: every control character (below 0x20,
// and 0x7f) written as \xNN, so that an echoed argument can neither end a line on the client
// nor steer its terminal. Other bytes are kept as they are.
std::string PrintableText(const std::string& text);
