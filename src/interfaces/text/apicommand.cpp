/*
 * Turns a collected line into a handler call and sends the answers back. handleCommand cleans the
 * line, picks the command name it begins with and passes the rest to runCommand, which calls the
 * handler from the table. Handlers answer through reply or replyAndBroadcast, which format the
 * text first and then hand it to the carrier's write.
 */
#include "interfaces/text/apicommand.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/constants.h"
#include "interfaces/text/formattedtext.h"

namespace {

void writeText(ApiCommand& command, const char* text) {
    command.write(text, static_cast<int>(strlen(text)));
}

}  // namespace

std::string EditLine(const char* text, size_t length) {
    std::string line;
    line.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // "ab", backspace, "c" gives "ac"; a backspace with nothing before it is dropped.
        if (text[i] != kBackspace)
            line.push_back(text[i]);
        else if (!line.empty())
            line.pop_back();
    }
    // The order matters: "x\r\n" becomes "x", but "x\n\r" loses only its last character.
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void ApiCommand::handleCommand(const char* text, int count) {
    // A zero byte inside the count ends the line early, and a negative count reads nothing.
    std::string line = EditLine(text, count > 0 ? strnlen(text, count) : 0);
    // Words are separated by blanks of any kind: a tab is one more blank to every handler.
    std::replace(line.begin(), line.end(), kTab, ' ');
    if (count < 1) {
        writeText(*this, kUnknownCommand);
        return;
    }
    // The shortest command name that begins the line; names differ, so no two tie.
    static const std::array<size_t, kCommandCount> nameLengths = [] {
        std::array<size_t, kCommandCount> lengths{};
        for (int index = 0; index < kCommandCount; ++index)
            lengths[index] = strlen(kCommands[index].name);
        return lengths;
    }();
    int found = -1;
    size_t foundLength = 0;
    for (int index = 0; index < kCommandCount; ++index) {
        const char* name = kCommands[index].name;
        const size_t length = nameLengths[index];
        // With names of 5 and 9 letters that both begin the line, the 5-letter one wins and the
        // other 4 letters open its arguments. A line shorter than the name never matches.
        if ((found < 0 || length < foundLength) && !line.empty() && line[0] == name[0] &&
            line.compare(0, length, name) == 0) {
            found = index;
            foundLength = length;
        }
    }
    if (found >= 0) {
        runCommand(found, line.substr(foundLength));
        return;
    }
    // Looks at the raw text, because the edited line is already empty here. A bare "\r\n" gets no
    // answer, while a lone "\n" is answered as unknown.
    if (count == 2 && text[0] == '\r' && text[1] == '\n')
        return;
    writeText(*this, kUnknownCommand);
}

void ApiCommand::runCommand(int index, const std::string& args) {
    const Handler handler =
        index >= 0 && index < kCommandCount ? kCommands[index].handler : nullptr;
    // Covers both an index outside the table and an entry whose handler is null.
    if (!handler) {
        writeText(*this, kInvalidCommand);
        return;
    }
    (this->*handler)(args);
}

void ApiCommand::reply(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const FormattedText text(format, args);
    va_end(args);
    write(text.data(), text.size());
}

void ApiCommand::replyAndBroadcast(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const FormattedText text(format, args);
    va_end(args);
    write(text.data(), text.size());
    // The asker has its answer before the others are told; without a broadcaster it is the only
    // one to get the line.
    if (broadcaster)
        broadcaster->broadcastExcept(this, text.data(), text.size());
}

void ApiCommand::runAside(Step work, Step then) {
    work();
    if (then)
        then();
}

void ApiCommand::ApiHelp(const std::string&) {
    std::string listing = kHelpHeader;
    char row[256];
    for (const Command& command : kCommands) {
        const int length =
            snprintf(row, sizeof row, "--%-16s  -  %-64s\r\n", command.name, command.help);
        listing.append(row, static_cast<size_t>(length));
    }
    listing += kHelpFooter;
    write(listing.data(), static_cast<int>(listing.size()));
}

void ApiCommand::joinBroadcaster() {
    if (broadcaster)
        broadcaster->addCommand(this);
}

void ApiCommand::leaveBroadcaster() {
    if (broadcaster)
        broadcaster->removeCommand(this);
}
