#pragma once

#include <string>

// The text as it may be logged: the value of every "password", "old_password" and "token"
// key replaced by a mask. Works on any text, not only on valid JSON: keys in any letter case,
// with JSON escapes or bare, before ':' or '=', with values of any kind or unterminated.
std::string maskSecrets(const std::string& text);

// What the log shows of a page's text: its start (LogExcerpt), secrets masked, and the length
// of a long one.
std::string loggedText(const std::string& text);
