#include "interfaces/web/webannouncements.h"

#include <variant>

#include "control/systemcontrol.h"
#include "interfaces/web/settingsgroups.h"

void WebAnnouncements::render(const FeedItem& item) {
    const Notice* notice = std::get_if<Notice>(&item);
    if (notice && notice->kind == Notice::Kind::Shown)
        SystemControl::getInstance().NotifyWebPageOnChange(SystemControl::UpdateWebPageType,
                                                           settingsGroupWord(notice->concern));
}
