#pragma once

#include <mutex>
#include <string>

#include "foundation/configsnapshot.h"

class SystemControl;
struct cJSON;

// The web configuration page's backup, restore and log export; the power-on re-application of
// the input trims and the output group's volume and offset; the switch of the network
// interface between DHCP and the stored static address.
class ConfigPageHandle {
public:
    // LoadConfig results besides 0 (restored) and -1 (no readable configuration).
    static constexpr int kNoSuchFile = 0x1010;
    // The file was read, but the settings refused one or more of its sections; the others
    // were restored.
    static constexpr int kSectionsRefused = 0x1011;
    // The settings database refused to store the sections: nothing changed.
    static constexpr int kNotStored = 0x1012;

    static ConfigPageHandle& getInstance();
    // The hub whose settings it saves and restores: main hands it over before anything else
    // is called.
    void connect(SystemControl& hub);

    // At power-on, once the DSP is ready: the stored input trims and output group values to
    // the hardware; each group's turn-on volume becomes its volume, ready or not. 0.
    int initDevicePreset();
    // Closes the telnet-port connections, then runs the network script for the DHCP setting
    // the hub holds (the static address from the store) and reads the interface back. Callers
    // store the setting and answer their client first.
    void UpdateNetStatus();
    // The hub's settings as the configuration file carries them.
    ConfigSnapshot Snapshot();
    // Writes the hub's settings to the configuration file: the path, or empty when it could not
    // be written.
    std::string SaveConfig(const std::string& path);
    // Restores the configuration file into the settings (md5 is not checked), every section
    // they take in one store: 0, kSectionsRefused, kNoSuchFile, kNotStored, or -1 when the file
    // is no configuration (nothing changed).
    int LoadConfig(const std::string& path, const std::string& md5);
    // The same, all or nothing: when the settings would refuse any section of the file,
    // none is restored and the result is kSectionsRefused.
    int LoadWholeConfig(const std::string& path);
    // The web "configure" request: each item of "changed_item" in order, its answer added to
    // the reply. A restore's upload must match its "md5", or it is taken for no configuration.
    // -1 without "changed_item", else 0.
    int HandleConfigRequest(cJSON* request, cJSON* reply);

private:
    ConfigPageHandle() = default;

    // LoadConfig, and with `whole` LoadWholeConfig.
    int restoreFile(const std::string& path, bool whole);
    // One restore item of a request; adds its "status".
    void restoreItem(cJSON* request, cJSON* reply);

    SystemControl* hub = nullptr;
    // Serialises UpdateNetStatus.
    std::mutex mutex;
};
