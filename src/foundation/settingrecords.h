#pragma once

#include <string>
#include <vector>

// The stored settings records: one per row of a settings table, every value the text its column
// holds (the user row's counters aside). Which column, configuration-file key and default each
// field has is described once, in its record's table (foundation/settingtables.h).

struct SerialPortSetting {
    std::string baudrate;
    std::string databits;
    std::string parity;    // "N", "E", "O"
    std::string stopbits;  // "1", "2"
    std::string flowctrl;  // "enable", "disable"
};

struct TelnetSetting {
    std::string enabled;  // "enabled", "disabled"
    std::string port;
    std::string username;
    std::string password;
    std::string needLogin;
    std::string timeout;
};

struct SshSetting {
    std::string enabled;  // "enabled", "disabled"
    std::string port;
    std::string username;
    std::string password;
};

struct StandbySetting {
    std::string network_standby;         // "enabled", "disabled"
    std::string network_standby_time;    // minutes
    std::string low_power_standby;       // "enabled", "disabled"
    std::string low_power_standby_time;  // minutes
    std::string audio_signal_detect;     // "enabled", "disabled"
};

struct StandbyApiSetting {
    std::string pwctrl;    // "on", "off"
    std::string stbymode;  // "Eco", "Net", "Off"
};

// The systemsetting row, plus the firmware version (not stored).
struct SystemSetting {
    std::string macaddress;
    std::string devicename;
    std::string devicemodel;
    std::string autoonmethod;
    std::string powerondelay;
    std::string flashpowerswitch;
    std::string serialnumber;
    std::string current_ie_dsp_preset;
    std::string current_eq_preset;
    std::string audiosense_enable;
    std::string powerbutton_enable;
    std::string volume;             // amplifier volume step "0".."100"
    std::string autostandby;        // "enabled", "disabled"
    std::string autostandby_time;   // minutes
    std::string trigger;            // "on", "off"
    std::string trigger_mode;       // "no", "nc"
    std::string trigger_operation;  // "network_standby", "low_power_standby", "mute"
    std::string serc_baudrate;
    std::string serc_parity;
    std::string serc_stopbit;
    std::string serc_flowctrl;
    std::string firmware_version;
    std::string audio_signal_detect_level;  // "2".."7"
};

// The usersetting row and the web login state.
struct UserRecord {
    std::string username;
    std::string passwd;    // never logged
    int status = 0;        // 1 while a web user is logged in
    int changetype = 0;    // 0 while the factory credentials are unchanged
    int failnumber = 0;    // failed web logins in a row
    std::string locktime;  // seconds since the epoch when the web login was locked
};

struct ConfigSetting {
    bool broadcast_enable = false;
    int clip_hold_time = 10;  // seconds, 1..60
};

struct InputSetting {
    std::string input_name;
    std::string input_level_trim;
    std::string input_gain;       // dB
    std::string input_mode;       // "stereo", "mono"
    std::string analog_type;      // "microphone", "balance", "unbalance"
    std::string input_threshold;  // dB
    std::string mute;             // "on", "off"
    std::string phantom_power;    // "on", "off"
};

struct OtherOutputSetting {
    std::string output_name;
    std::string output_gain;  // dB
    std::string output_mute;  // "mute", "unmute"
    std::string output_mode;
};

// A mixer row holds a gain and a mute for each input; an output has five EQ bands.
inline constexpr int kMixerInputs = 6;
inline constexpr int kEqBandsPerOutput = 5;

struct MixerSetting {
    std::vector<std::string> gain_in;  // dB, one per input
    std::vector<std::string> mute_in;  // "0", "1", one per input
    std::string outputid;
};

struct EqBandSetting {
    std::string uuid;
    std::string enabled;  // "enable", "disable"
    std::string freq;     // Hz
    std::string quratio;
    std::string gain;  // dB
};

struct OutputSetting {
    std::string h_enabled;
    std::string h_slope;
    std::string h_freq;
    std::string h_gain;
    std::string l_enabled;
    std::string l_slope;
    std::string l_freq;
    std::string l_gain;
    std::string delay;       // ms
    std::string atte_level;  // dB
    std::string atte_mute;   // "mute", "unmute"
    std::vector<EqBandSetting> bands;
};

struct DuckingSetting {
    std::string enabled;       // "enable", "disable"
    std::string depth;         // dB
    std::string threshold;     // dB
    std::string attack_time;   // ms
    std::string release_time;  // ms
};
