#pragma once

#include <string>

// The text as one single-quoted shell word, so that no character of it (quote, blank, ';',
// '$', '`', line end, ...) can end the word or start another command. The only way a text
// reaches a shell command line.
std::string shellQuote(const std::string& text);
