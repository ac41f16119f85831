#pragma once

#include "interfaces/web/configure.h"

// The web command "configure": the device's product identifier, and the configuration page's
// backup, restore and log export.
class ConfigConfigure : public Configure {
public:
    using Configure::Configure;

    // "sku_id": the model, '-' and the last six characters of the MAC address. 0.
    int GetConfigure(cJSON* response) override;
    // "type" "configure", then each word of "changed_item" answered in order: "backup" and
    // "export_logs" add the "url" of their file, "restore" its "status" (none for an upload that
    // is no configuration); other words nothing. -1 without "changed_item", else 0. A "restore"
    // without the text keys "value" and "md5" of "items"."restore" throws before any word is
    // answered.
    int SetConfigure(cJSON* request, cJSON* response) override;
};
