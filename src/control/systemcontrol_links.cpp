#include "control/duckingprocess.h"
#include "control/systemcontrol.h"

void SystemControl::connect(const HubLinks& links) {
    power = links.power;
    powerRequests = links.powerRequests;
    standbyPolicy = links.standbyPolicy;
    amp = links.amp;
    inputStage = links.inputStage;
    leds = links.leds;
    audioChain = links.audioChain;
    dante = links.dante;
    texts = links.texts;
    web = links.web;
    frontEnds = links.frontEnds;
}

void SystemControl::connectDante(DanteModule* module) {
    dante = module;
}

void SystemControl::SetAudioChain(std::unique_ptr<OutputHandle> output,
                                  std::unique_ptr<HARDWARE_INPUT_OPT> input,
                                  std::unique_ptr<DuckingProcess> duckingProcess) {
    ducking.reset();
    inputHandle = std::move(input);
    outputHandle = std::move(output);
    ducking = std::move(duckingProcess);
}

OutputHandle* SystemControl::GetOutputHandle() {
    return outputHandle.get();
}

HARDWARE_INPUT_OPT* SystemControl::GetInputHandle() {
    return inputHandle.get();
}

DanteModule* SystemControl::GetDanteModule() {
    return dante;
}

bool SystemControl::IsPowerOn() {
    return power && power->IsPowerOn();
}

bool SystemControl::IsAmpProtected() {
    return power && power->IsAmpProtected();
}

int SystemControl::device_poweron() {
    return power ? power->device_poweron() : 0;
}

int SystemControl::device_poweroff() {
    return power ? power->device_poweroff() : 0;
}

void SystemControl::sendEvent(int state) {
    if (powerRequests)
        powerRequests->sendEvent(state);
}

void SystemControl::configChanged(int kind, const std::string& value) {
    if (standbyPolicy)
        standbyPolicy->configChanged(kind, value);
}

void SystemControl::setAmpMute(int mute) {
    if (amp)
        amp->setAmpMute(mute);
}

void SystemControl::setAmpOutputMute(int mute) {
    if (amp)
        amp->setAmpOutputMute(mute);
}

void SystemControl::muteoutput(int mute) {
    if (amp)
        amp->muteoutput(mute);
}

bool SystemControl::GetVolcConnected() {
    return amp && amp->GetVolcConnected();
}

void SystemControl::SetAmpPhantomPower(int input, int on) {
    if (inputStage)
        inputStage->SetAmpPhantomPower(input, on);
}

int SystemControl::GetAmpPhantomPower() {
    return inputStage ? inputStage->GetAmpPhantomPower() : 0;
}

void SystemControl::SetClipDetectEnable(bool on) {
    if (inputStage)
        inputStage->SetClipDetectEnable(on);
}

void SystemControl::clearClipChannel(unsigned input) {
    if (inputStage)
        inputStage->clearClipChannel(input);
}

void SystemControl::SetLedState(int slot, int value) {
    if (leds)
        leds->SetLedState(slot, value);
}

void SystemControl::Announce(const std::string& line) {
    if (texts)
        texts->Announce(line);
}

void SystemControl::CloseTelnetConnections() {
    if (frontEnds)
        frontEnds->CloseTelnetConnections();
}

void SystemControl::SendFactoryReply(const std::string& text) {
    if (frontEnds)
        frontEnds->SendFactoryReply(text);
}

void SystemControl::ReportTriggerIn() {
    if (frontEnds)
        frontEnds->ReportTriggerIn();
}

void SystemControl::ReportSwitchMode(int code) {
    if (frontEnds)
        frontEnds->ReportSwitchMode(code);
}
