/*
 * Connects the hub to its collaborators and passes calls on to them through the pointers in links.
 * Each forwarding method checks its pointer first: without it a command does nothing and a query
 * answers 0 or false. The audio chain is different, since the hub owns those objects and replaces
 * them together in SetAudioChain.
 */
#include "control/duckingprocess.h"
#include "control/systemcontrol.h"

// Replaces the whole set of links, including a Dante module set earlier through connectDante.
void SystemControl::connect(const HubLinks& connected) {
    links = connected;
}

// This one object fills all eight places, so the hub itself answers for each face.
HubFaces SystemControl::faces() {
    return HubFaces{*this, *this, *this, *this, *this, *this, *this, *this};
}

void SystemControl::connectDante(DanteModule* module) {
    links.dante = module;
}

// Takes ownership of all three objects. The previous ones are destroyed here, so raw pointers
// obtained earlier from GetOutputHandle or GetInputHandle must not be used afterwards.
void SystemControl::SetAudioChain(std::unique_ptr<OutputHandle> output,
                                  std::unique_ptr<HARDWARE_INPUT_OPT> input,
                                  std::unique_ptr<DuckingProcess> duckingProcess) {
    // The old ducking process goes before the handles are swapped and the new one comes in after
    // both are in place, so the hub holds no ducking process during the swap.
    ducking.reset();
    inputHandle = std::move(input);
    outputHandle = std::move(output);
    ducking = std::move(duckingProcess);
}

// The hub keeps ownership; the result is null while no output handle is set.
OutputHandle* SystemControl::GetOutputHandle() {
    return outputHandle.get();
}

HARDWARE_INPUT_OPT* SystemControl::GetInputHandle() {
    return inputHandle.get();
}

DanteModule* SystemControl::GetDanteModule() {
    return links.dante;
}

// With no power link the device counts as off.
bool SystemControl::IsPowerOn() {
    return links.power && links.power->IsPowerOn();
}

bool SystemControl::IsAmpProtected() {
    return links.power && links.power->IsAmpProtected();
}

int SystemControl::device_poweron() {
    return links.power ? links.power->device_poweron() : 0;
}

int SystemControl::device_poweroff() {
    return links.power ? links.power->device_poweroff() : 0;
}

void SystemControl::sendEvent(int state) {
    if (links.powerRequests)
        links.powerRequests->sendEvent(state);
}

void SystemControl::setAmpMute(int mute) {
    if (links.amp)
        links.amp->setAmpMute(mute);
}

void SystemControl::setAmpOutputMute(int mute) {
    if (links.amp)
        links.amp->setAmpOutputMute(mute);
}

void SystemControl::muteoutput(int mute) {
    if (links.amp)
        links.amp->muteoutput(mute);
}

// Asks the amplifier link, not the text that SetVolcConnected keeps in the device state.
bool SystemControl::GetVolcConnected() {
    return links.amp && links.amp->GetVolcConnected();
}

void SystemControl::SetAmpPhantomPower(int input, int on) {
    if (links.inputStage)
        links.inputStage->SetAmpPhantomPower(input, on);
}

int SystemControl::GetAmpPhantomPower() {
    return links.inputStage ? links.inputStage->GetAmpPhantomPower() : 0;
}

void SystemControl::SetClipDetectEnable(bool on) {
    if (links.inputStage)
        links.inputStage->SetClipDetectEnable(on);
}

void SystemControl::clearClipChannel(unsigned input) {
    if (links.inputStage)
        links.inputStage->clearClipChannel(input);
}

void SystemControl::SetLedState(int slot, int value) {
    if (links.leds)
        links.leds->SetLedState(slot, value);
}

void SystemControl::Announce(const std::string& line) {
    if (links.texts)
        links.texts->Announce(line);
}

void SystemControl::CloseTelnetConnections() {
    if (links.frontEnds)
        links.frontEnds->CloseTelnetConnections();
}

void SystemControl::SendFactoryReply(const std::string& text) {
    if (links.frontEnds)
        links.frontEnds->SendFactoryReply(text);
}

void SystemControl::ReportTriggerIn() {
    if (links.frontEnds)
        links.frontEnds->ReportTriggerIn();
}

void SystemControl::ReportSwitchMode(int code) {
    if (links.frontEnds)
        links.frontEnds->ReportSwitchMode(code);
}
