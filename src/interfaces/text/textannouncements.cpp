/*
 * Turns feed items into broadcast lines: a notice gives at most one, a page's request up to one
 * for each line it holds.
 */
#include "interfaces/text/textannouncements.h"

#include <string>
#include <variant>

#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/textlines.h"

void TextAnnouncements::render(const FeedItem& item) {
    if (const Notice* notice = std::get_if<Notice>(&item)) {
        if (const char* line = noticeTextLine(*notice))
            broadcaster_.broadcast("%s\r\n", line);
        return;
    }
    const Asked* asked = std::get_if<Asked>(&item);
    if (!asked)
        return;
    for (const AskedLine& line : asked->lines) {
        std::string text;
        // The text goes in as an argument, not as the format, so a % in a value is printed
        // unchanged.
        if (asked->shows(line) && askedTextLine(*asked, line, text))
            broadcaster_.broadcast("%s\r\n", text.c_str());
    }
}
