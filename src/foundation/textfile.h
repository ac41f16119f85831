#pragma once

#include <string>

// Whole-file reads and replacements of the system files the hub edits.

// False when the file cannot be read.
bool readTextFile(const std::string& path, std::string& content);

enum class FileReplace { Unchanged, Written, Failed };

// Gives the file this content, unless it holds it already. The new content goes into a
// hidden temporary file beside it (same owner and mode), is flushed to the disk and then renamed
// over the old one, so a reader, a full disk or a power loss leaves either the old file or the
// new, never a part.
FileReplace replaceTextFile(const std::string& path, const std::string& content);
