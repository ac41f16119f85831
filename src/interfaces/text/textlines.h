#pragma once

#include <string>

#include "control/asked.h"
#include "control/notice.h"

// The text line that shows a line a web page asked to change (its line end not included), or
// false when the text port shows none for that table line.
bool askedTextLine(const Asked& asked, const AskedLine& line, std::string& text);

// The text line that shows a web page's notice (its line end not included), or null for a
// notice the text port shows none for.
const char* noticeTextLine(const Notice& notice);
