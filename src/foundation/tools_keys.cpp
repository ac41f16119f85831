#include "foundation/tools.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "foundation/constants.h"
#include "foundation/textnumber.h"

namespace {

struct Key {
    const char* name;
    int* value;
};

// Scans the gpio-keys status file ("btn NAME VALUE" groups) for the given names: each value
// found is stored, a later one for the same name over an earlier one. Values that are not
// found, or a file that cannot be read, leave the defaults the caller set.
void readKeys(std::initializer_list<Key> keys) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(kGpioKeysPath, "re"), fclose);
    if (!file)
        return;
    char token[64];
    while (fscanf(file.get(), "%63s", token) == 1) {
        for (const Key& key : keys) {
            if (strcmp(token, key.name) != 0)
                continue;
            if (fscanf(file.get(), "%63s", token) == 1)
                // A token that is no number leaves the value as it was.
                parseLeadingInt(token, *key.value);
            break;
        }
    }
}

}  // namespace

int Tools::ReadDanDet() {
    int danDet = -1;
    readKeys({{"dan_det", &danDet}});
    return danDet;
}

int Tools::DanDetActive() {
    // The detect line is pulled low by an inserted card.
    return ReadDanDet() == 0 ? 1 : 0;
}

void Tools::ReadTriggerAndInputKeys(int& inputDetect4, int& inputDetect3, int& trigIn,
                                    int& trigDet) {
    readKeys({{"input_detect4", &inputDetect4},
              {"input_detect3", &inputDetect3},
              {"trig_in", &trigIn},
              {"trig_det", &trigDet}});
}

int Tools::ReadTriggerIn() {
    int inputDetect4 = -1;
    int inputDetect3 = -1;
    int trigIn = -1;
    int trigDet = -1;
    ReadTriggerAndInputKeys(inputDetect4, inputDetect3, trigIn, trigDet);
    return trigIn;
}

int Tools::ReadInputDetectKeys() {
    int inputDetect4 = 0;
    int inputDetect3 = 0;
    readKeys({{"input_detect4", &inputDetect4}, {"input_detect3", &inputDetect3}});
    return inputDetect4 + inputDetect3;
}

int Tools::ReadIpResetKey() {
    int ipReset = 0;
    readKeys({{"ipreset_key", &ipReset}});
    return ipReset;
}

int Tools::ReadAcDetect() {
    int acDetect = 0;
    readKeys({{"acdet", &acDetect}});
    return acDetect;
}

int Tools::ReadProtectKey() {
    int protect = 0;
    readKeys({{"protect", &protect}});
    return protect;
}

int Tools::ReadOutputModeSwitches() {
    int sw100v = 0;
    int sw70v = 0;
    int sw8o = 0;
    int sw4o = 0;
    readKeys({{"sw_100v", &sw100v}, {"sw_70v", &sw70v}, {"sw_8o", &sw8o}, {"sw_4o", &sw4o}});
    // Shifted as unsigned: a negative reading must not make the shift undefined.
    const unsigned mask = static_cast<unsigned>(sw100v) << 3 | static_cast<unsigned>(sw70v) << 2 |
                          static_cast<unsigned>(sw8o) << 1 | static_cast<unsigned>(sw4o);
    return static_cast<int>(mask);
}
