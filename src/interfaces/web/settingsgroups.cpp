#include "interfaces/web/settingsgroups.h"

#include <memory>

#include "interfaces/web/duckingconfigure.h"
#include "interfaces/web/inputconfigure.h"
#include "interfaces/web/mixerconfigure.h"
#include "interfaces/web/otheroutputconfigure.h"
#include "interfaces/web/outputconfigure.h"
#include "interfaces/web/serialportconfigure.h"
#include "interfaces/web/systemconfigure.h"

namespace {

// The web command class that reads a settings group; none for another word.
std::unique_ptr<Configure> groupReader(const std::string& word, const HubFaces& faces) {
    if (word == "system_settings")
        return std::make_unique<SystemConfigure>(faces);
    if (word == "input_settings")
        return std::make_unique<InputConfigure>(faces);
    if (word == "output_settings" || word == "eq_settings")
        return std::make_unique<OutputConfigure>(faces);
    if (word == "mixer_settings")
        return std::make_unique<MixerConfigure>(faces);
    if (word == "ducking_settings")
        return std::make_unique<DuckingConfigure>(faces);
    if (word == "other_output_settings")
        return std::make_unique<OtherOutputConfigure>(faces);
    if (word == "serial_port_settings")
        return std::make_unique<SerialPortConfigure>(faces);
    return nullptr;
}

}  // namespace

bool ReadSettingsGroup(const std::string& word, const HubFaces& faces, cJSON* object) {
    const std::unique_ptr<Configure> group = groupReader(word, faces);
    if (!group)
        return false;
    group->GetConfigure(object);
    return true;
}

const char* settingsGroupWord(Concern concern) {
    switch (concern) {
        case Concern::System:
            return "system_settings";
        case Concern::Inputs:
            return "input_settings";
        case Concern::Outputs:
            return "output_settings";
        case Concern::Eq:
            return "eq_settings";
        case Concern::Mixer:
            return "mixer_settings";
        case Concern::Ducking:
            return "ducking_settings";
        case Concern::OtherOutputs:
            return "other_output_settings";
        case Concern::SerialPort:
            return "serial_port_settings";
    }
    return "";
}
