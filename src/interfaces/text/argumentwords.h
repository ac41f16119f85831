#pragma once

#include <initializer_list>
#include <string>
#include <vector>

// How most handlers read their argument: each word is searched for anywhere in the text,
// case-sensitively, in the order given, and the first one found decides. The index of that
// word, or -1 when none occurs ("station" finds "on" before "sta").
int FindFirstWord(const std::string& text, std::initializer_list<const char*> words);
int FindFirstWord(const std::string& text, const std::vector<std::string>& words);
