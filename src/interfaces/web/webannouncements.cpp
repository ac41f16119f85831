#include "interfaces/web/webannouncements.h"

#include <variant>

#include "control/boardreports.h"
#include "interfaces/web/settingsgroups.h"

void WebAnnouncements::render(const FeedItem& item) {
    const Notice* notice = std::get_if<Notice>(&item);
    if (notice && notice->kind == Notice::Kind::Shown)
        network_.NotifyWebPageOnChange(BoardReports::UpdateWebPageType,
                                       settingsGroupWord(notice->concern));
}
