#pragma once

#include <mutex>
#include <string>

#include "foundation/configsnapshot.h"

class SystemControl;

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

    // What became of a restore of an uploaded configuration file.
    enum class UploadRestore {
        // Every section restored, and the unit power-cycled so that the power-on applies them.
        Restored,
        // The settings refused one or more sections; the others were restored and applied.
        SomeRefused,
        // No file of that name directly inside the upload folder: nothing changed.
        NoFile,
        // The settings database refused to store the sections: nothing changed.
        NotStored,
        // The upload is no configuration, or not the file its digest names: nothing changed.
        NoConfiguration,
    };

    // Writes the backup of the hub's settings for the configuration page to fetch: its path, or
    // empty when it could not be written.
    std::string saveBackup();
    // Restores the upload of that name (a plain file name inside the upload folder) when its MD5
    // digest is the one given, letter case aside.
    UploadRestore restoreUpload(const std::string& name, const std::string& md5);
    // Copies the debug log where the configuration page fetches it (kLogExportName): false when
    // the copy failed.
    bool exportLog();

private:
    ConfigPageHandle() = default;

    // LoadConfig, and with `whole` LoadWholeConfig.
    int restoreFile(const std::string& path, bool whole);

    SystemControl* hub = nullptr;
    // Serialises UpdateNetStatus.
    std::mutex mutex;
};
