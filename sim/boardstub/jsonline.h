#pragma once

#include <string>
#include <utility>
#include <vector>

// JSON texts written as the board's Python tools write them (json.dumps): ASCII only, ", " and
// ": " between items, and bytes that are not UTF-8 each kept as the lone surrogate U+DC80..U+DCFF
// that stands for it.

using JsonStrings = std::vector<std::string>;
using JsonFields = std::vector<std::pair<std::string, std::string>>;

// A string, quoted.
std::string jsonString(const std::string& bytes);
// An array of strings.
std::string jsonArray(const JsonStrings& items);
// An object of the fields' names and their values, each value already a JSON text.
std::string jsonObject(const JsonFields& fields);
