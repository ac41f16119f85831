#pragma once

#include <string>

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

    // What ConnectChannel and DisconnectChannel answer when they refuse a request: a name
    // missing or a channel number that no request can carry (it could never be sent), or too
    // many requests waiting already.
    static constexpr int kRequestInvalid = -1;
    static constexpr int kRequestBusy = -2;

    // The receive channels, for the text commands. Subscribes receive channel rxChannel to the
    // stream txChannel@txDevice: 1, or a refusal. The link acts on channels 1 and 2; the number
    // is passed on as it is. The link carries the requests out later, in the order asked.
    virtual int ConnectChannel(const std::string& txDevice, const std::string& txChannel,
                               int rxChannel) = 0;
    // Removes the receive channel's subscription, later: 0, or a refusal.
    virtual int DisconnectChannel(int rxChannel) = 0;
    // Receive channel 1's or 2's subscription as the module last reported it ("channel@device",
    // empty for none); empty for any other channel.
    virtual std::string GetConnectStatus(unsigned channel) = 0;
};
