/*
 * Hands the concern of a notice of kind Shown to the network control and ignores other feed items.
 */
#include "interfaces/web/webannouncements.h"

#include <variant>

void WebAnnouncements::render(const FeedItem& item) {
    const Notice* notice = std::get_if<Notice>(&item);
    if (notice && notice->kind == Notice::Kind::Shown)
        network_.NotifyWebPageOnChange(notice->concern);
}
