/*
 * Both calls ignore their arguments and return 0.
 */
#include "interfaces/web/eqsettingsconfigure.h"

int EqSettingsConfigure::GetConfigure(cJSON*) {
    return 0;
}

int EqSettingsConfigure::SetConfigure(cJSON*, cJSON*) {
    return 0;
}
