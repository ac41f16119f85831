#pragma once

// The optional Dante network-audio module as the hub drives it. The board's is DanteHandle
// (src/dante), which main gives the hub before init. Any thread may call it.
class DanteModule {
public:
    virtual ~DanteModule() = default;

    // Powers the module on (nonzero) or off.
    virtual void Dante_Plugged(int on) = 0;
    // True while the card-detect input shows a module.
    virtual bool IsCardInserted() = 0;
    // Starts the module link thread; a link already running lets the new thread end at once.
    virtual void StartDanteLink() = 0;
};
