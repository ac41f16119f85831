#pragma once

// The analogue input stage (the input volume chip and the two ADCs). The board's is
// InputHandle_2D; SystemControl::init has one made (AudioChainMaker::CreateInputHandle) and keeps
// it for the life of the process. The hub calls it only while the DSP is ready; the power manager
// starts it at power-on and mutes it at power-off, the monitoring loop reads its clip flags.
// Inputs 0..3 have a stage; 4 and 5 come from the network.
class HARDWARE_INPUT_OPT {
public:
    virtual ~HARDWARE_INPUT_OPT() = default;

    // The start at power-on: the stage unmuted, every chip set up, each input balanced. 0.
    virtual int init() = 0;
    // The start for the DSP-only signal watch: as init, each input at 0 dB. 0.
    virtual int init_only_dsp() = 0;
    // The level (dB) of input 0..3's pair on the input volume chip: 0; -1 for any other input,
    // and for a level that is no finite number (logged, nothing written).
    virtual int SetInputVolume(int input, float dB) = 0;
    // The volume chip's mute line: muted (power-off), playing. 0.
    virtual int MuteInputStage() = 0;
    virtual int UnmuteInputStage() = 0;
    // The ADCs' clip detection: restarted, then resumed after a clip was seen. 0.
    virtual int RestartClipDetect() = 0;
    virtual int ResumeClipDetect() = 0;
    // 0x10 while inputs 1 and 2 clip, 0x01 while inputs 3 and 4 do (the first ADC's flags, or
    // the second's shifted right by 4). An ADC that cannot be read tells nothing: no clipping.
    virtual int GetClipFlags() = 0;
    // Mode 0 balanced, 1 unbalanced, 2 microphone for input 0..3's pair; always 0.
    virtual int AnalogInputModeSet(int input, int mode) = 0;
};
