#pragma once

#include <cstddef>
#include <string>

// The text as a reply or a trace line may carry it back: every control character (below 0x20,
// and 0x7f) written as \xNN, so that an echoed argument can neither end a line on the client
// nor steer its terminal. Other bytes are kept as they are.
std::string PrintableText(const std::string& text);

// The most of a client's text that a log line carries.
inline constexpr size_t kLogExcerptBytes = 128;

// What a log line shows of a text a client sent: its first kLogExcerptBytes bytes, printable,
// and for a longer text its length ("... (10240 bytes)"), so that no client can fill the log
// faster than it fills its own lines.
std::string LogExcerpt(const std::string& text);
