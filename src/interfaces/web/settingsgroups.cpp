/*
 * Links each concern to the web command class that reads its settings group and to the word that
 * names the group. ReadSettingsGroup builds that class for a single call and lets it fill the
 * caller's object. The two switches are separate, so a new concern needs a case in both.
 */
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

// The web command class that reads the settings group of a concern.
std::unique_ptr<Configure> groupReader(Concern concern, const HubFaces& faces) {
    // Without a default label a compiler can warn about a concern that has no case.
    switch (concern) {
        case Concern::System:
            return std::make_unique<SystemConfigure>(faces);
        case Concern::Inputs:
            return std::make_unique<InputConfigure>(faces);
        // The EQ page reads the output group.
        case Concern::Outputs:
        case Concern::Eq:
            return std::make_unique<OutputConfigure>(faces);
        case Concern::Mixer:
            return std::make_unique<MixerConfigure>(faces);
        case Concern::Ducking:
            return std::make_unique<DuckingConfigure>(faces);
        case Concern::OtherOutputs:
            return std::make_unique<OtherOutputConfigure>(faces);
        case Concern::SerialPort:
            return std::make_unique<SerialPortConfigure>(faces);
    }
    // Reached only for a value outside the cases; the caller then adds nothing.
    return nullptr;
}

}  // namespace

void ReadSettingsGroup(Concern concern, const HubFaces& faces, cJSON* object) {
    // The reader lives only for this statement. Its result is dropped, so a group that ends early
    // leaves in the object what it had added.
    if (const std::unique_ptr<Configure> group = groupReader(concern, faces))
        group->GetConfigure(object);
}

const char* settingsGroupWord(Concern concern) {
    switch (concern) {
        case Concern::System:
            return "system_settings";
        case Concern::Inputs:
            return "input_settings";
        case Concern::Outputs:
            return "output_settings";
        // Differs from the Outputs word although both concerns share a reader.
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
    // An empty text rather than null, so the result can be used as a string without a test.
    return "";
}
