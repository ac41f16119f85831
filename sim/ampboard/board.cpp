#include "board.h"

#include "boardinputs.h"

namespace ampboard {

namespace {

constexpr int kDspResetLine = 140;
constexpr int kLedEnableLine = 174;

// What each verb of the board power script switches. The DSP has a supply of its own: the
// DSP-only listening state powers it with the audio inputs; the power-off that keeps the DSP
// keeps the codec set up too.
// The amplifier's 75 V rail comes up with the whole unit only.
struct PowerVerb {
    const char* verb;
    bool on;
    std::vector<const char*> chips;
    bool rail;
};
const PowerVerb kPowerVerbs[] = {
    {"poweron", true, {"dsp", "adc1", "adc2", "volume", "codec", "leds"}, true},
    {"powerondsp", true, {"dsp", "adc1", "adc2", "volume", "codec"}, false},
    {"poweroff", false, {"dsp", "adc1", "adc2", "volume", "codec", "leds"}, false},
    {"poweroffBeforeUpgrade", false, {"dsp", "adc1", "adc2", "volume", "codec", "leds"}, false},
    {"poweroffWithoutdsp", false, {"adc1", "adc2", "volume", "leds"}, false},
};

}  // namespace

Board::Board()
    : dsp("dsp", 0x72, watch, kDspResetLine, log),
      adc1("adc1", 0x94),
      adc2("adc2", 0x96),
      volume("volume", 0x80),
      codec("codec"),
      leds("leds", 0x68, watch, kLedEnableLine, log),
      i2c0("i2c-0", "/dev/i2c-0", log, {&dsp, &adc1, &adc2}),
      i2c1("i2c-1", "/dev/i2c-1", log, {&leds}),
      // The board driver of the volume chip's bus takes two plain requests of its own.
      volumeBus("i2c-gpio-no-adap", "/dev/i2c-gpio-no-adap", log, {&volume}, {0x8000, 0x9000}),
      spi("cs49xxx_spi", "/dev/cs49xxx_spi", log, codec),
      allChips{&dsp, &adc1, &adc2, &volume, &codec, &leds} {
    watch.start();
}

Chip* Board::chip(const std::string& name) const {
    for (Chip* c : allChips) {
        if (c->name() == name)
            return c;
    }
    return nullptr;
}

bool Board::runPowerScript(const std::string& verb) {
    for (const PowerVerb& entry : kPowerVerbs) {
        if (verb != entry.verb)
            continue;
        BusEvent event;
        event.bus = "script";
        event.op = "gpiopreset";
        event.text = verb;
        log.record(std::move(event));
        for (const char* name : entry.chips)
            chip(name)->setPowered(entry.on);
        inputs::setAdcRaw(inputs::kRailChannel,
                          entry.rail ? inputs::kRailUpRaw : inputs::kRailDownRaw);
        return true;
    }
    return false;
}

void Board::reset() {
    for (Chip* c : allChips) {
        c->setPowered(false);
        c->clear();
    }
    adc1.clearClip();
    adc2.clearClip();
    leds.forgetUpdates();
    codec.setResetLine(false);
    spi.clear();
    watch.start();
    log.clear();
}

}  // namespace ampboard
