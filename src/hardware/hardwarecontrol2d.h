#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/threadpool.h"
#include "foundation/tinythread.h"
#include "hardware/boardhub.h"
#include "hardware/oneshottimer.h"
#include "hardware/powerstate.h"
#include "hardware/powertransitions.h"

class EventProcess;

// The power manager: the unit's power state and its transitions (power-on, network standby,
// low-power standby with suspend to RAM, the factory test's deep sleep, the DSP alone with its
// signal watch), the wake-up sources, the amplifier's enable and mute lines; and the state the
// keys, monitoring, auto standby, protection, output modes and VolC work on.
//
// The power state is one PowerState; the flags other code reads follow from it (IsPowerOn).
// Transitions run on the calling thread (the power request queue's, a text or web command's,
// the main thread's) one at a time under the power lock. Lock order: the power request lock,
// then the power lock, then the LED lock, then the register buses' lock. No lock is held while
// the board is suspended or the DSP-only watch waits between its passes, and the power lock not
// during the pauses of the DSP-only start-up.
//
// The main thread serves the key input device (illusoryRun): the front-panel keys and the
// detector inputs arrive there as key events. Hold times of the keys are counted from a press
// seen by this run only.
class HardwareControl2D : public TinyThread, public PowerTransitions {
public:
    // Built on first use: the pin table set up, the wake-up device opened, the power request
    // queue bound to it. It powers nothing on.
    static HardwareControl2D& getInstance();
    // The hub as the power manager and its monitoring reach it: main connects it with the
    // board's parts (linkBoardParts) before either runs.
    static void connect(const BoardHub& hub) { connectedHub = &hub; }
    static const BoardHub& boardHub() { return *connectedHub; }

    // The main thread's loop: starts the monitoring loop and the ducking process, makes the
    // start-up power decision, then serves the key input device's events. Returns only when
    // the device cannot be opened.
    void illusoryRun();
    // One key event (value 0 a press of a key): the reset key (100), the IP-reset key (101),
    // the Dante card detect (102), the protect input (104), the output-mode switches
    // (105..108), the trigger input (109), the input detectors (110, 111) and mains detect
    // (113); other codes are ignored.
    void handlekeyevent(unsigned code, int value);
    // The IP-reset key's indicator blinks the count of times, a second each.
    void BlinkIpKeyLed(int count);

    // Power-on: the audio chain up, every stored setting applied, the amplifier unmuted. 0.
    int device_poweron() override;
    // Power-off into network standby: muted in order, the amplifier cut, the wake-up sources
    // armed, the board's power script. 0.
    int device_poweroff() override;
    // Low-power standby: the power-off, the board powered down, suspend to RAM while the
    // trigger holds it, then the power-on.
    void device_powersleep() override;
    // The factory test's deep sleep: one suspend with the trigger's wake-up armed, then the
    // power-on.
    void forceDeepSleep();
    // The DSP alone (the inputs showed signal while the unit was off), then a watch of the
    // inputs' levels: enough signal powers the unit on, 900 s without any power the DSP down.
    void onlyPowerOnDSP(std::unique_lock<std::mutex>& requestLock) override;

    PowerState GetPowerState() const { return power.state(); }
    // The power state's moves so far, and the wait for the next one (PowerStateMachine).
    uint64_t PowerMoves() const { return power.moves(); }
    void WaitForPowerMove(uint64_t seen) const { power.waitForMove(seen); }
    // Powered on: from the power-on's amplifier check to the power-off's end.
    bool IsPowerOn() const;
    // While set, no power-on starts (a firmware update replaces the software).
    void SetSleepInProgress(bool on);

    // The output pre-mute line (nonzero mutes), logged.
    void muteoutput(int mute);
    // The amplifier enable line: nonzero disables.
    void setAmpDisable(int flag);
    // setAmpDisable, and the mute LED shows the flag.
    void setAmpMute(int flag);
    // Wake-up sources of a suspend: the two audio detectors, the trigger input (1 arms).
    void audio_wakeup_ctrl(int ctrl);
    void trigger_wakeup_ctrl(int ctrl);
    // "getgpiovalue.sh PIN": its first output line as a number, 0 without output. 0.
    int GetScriptGpioValue(int pin, int& value);
    // The amplifier's ready lines: code = pin 200 << 4 | pin 199; ready when code <= 0.
    bool CheckAmpReady(int& code);

    // Arms the auto-standby countdown for the seconds; arming again keeps the count.
    void StartAutoStandbyTimer(int seconds);
    // Disarms the countdown and clears its count.
    void StopAutoStandbyTimer();
    // The countdown's expiry, told to the standby policy with the last signal report.
    void sleeptimeup();
    // Whether any input carries signal (the ducking process, while on and the DSP ready): kept
    // for the countdown's expiry, and told to the standby policy.
    void UpdateInputStat(int signal);

    // The whole-device mute of the trigger (1 mute): outputs, amplifier paths, mute LED. 0.
    int SetDeviceMuteStatus(int status);
    // 1 closes both amplifier output paths, 0 opens the one of the present amplifier mode.
    void setAmpOutputMute(int mute);
    // Input 0..3's phantom power; the common enable follows the first input on and the last off.
    void SetAmpPhantomPower(int input, int on);
    // Bit n set while input n's phantom power is on.
    int GetAmpPhantomPower();
    // A pin table entry's line takes the text ("1\n", "0\n").
    void SetPinText(int entry, const char* text);
    // The amplifier mode of the mode switches: the hub's mode text and, while the unit is on,
    // the output relay and paths and the mode's settings in the signal processor (limiters,
    // dynamics, group 1's volume, voltage-line mode, 80 Hz high-pass) for the unit's model.
    void AMPModeSelectionHandle();

    // Amplifier protection. One check of the DC-error line, the protect input (while the
    // checks are on and no trip is latched) and the temperature: while any error bit is set
    // the amplifier is disabled and the protection indication (LED slot 8) locked on, and the
    // web page told; when all clear, the amplifier enabled again. 1.
    int AmpProtectHandler();
    // The amplifier enable line while the unit is on (1 disables, else enables again what
    // protection disabled); nothing in any other state, a power-off's included.
    void output1handle(int disable);
    // The factory test's clear: the protect-input trip cleared, then the unit powered off and
    // on again unless a power-off already recovered it.
    void ClearAmpProtect();
    // A power-off's clear of the protect-input trip.
    void ClearAmpProtectFlag();
    void SetAmpProtected(int flag) { mAmpProtected = flag != 0; }

    // Polls the VolC accessory's detect line (the ducking process, while on and the DSP ready).
    void CheckVolcStatus();
    // Whether the VolC accessory is plugged in: its knob owns outputs 0 and 1's volume.
    bool GetVolcConnected() const;
    void SetVolcConnected(bool connected);

    // The input detectors' debounce: SetupInputDetectTimer starts its timer thread;
    // ArmInputDetect adds the reason bits and fires the work a second later, on that thread:
    // enough signal wakes the DSP (power request 3).
    void SetupInputDetectTimer();
    void ArmInputDetect(unsigned bits);
    void timer_cnt_handler1();

    // Set from the start to the end of a power-on sequence.
    std::atomic<bool> mPowerOnRunning{false};
    // Set while amplifier protection has tripped.
    std::atomic<bool> mAmpProtected{false};
    // Set when a low-power standby or deep sleep begins (and by a firmware update), cleared at
    // the end of the next power-on.
    std::atomic<bool> mSleepEntered{false};
    // One bit per input 0..5 while its LED shows clipping.
    std::atomic<int> mClipBits{0};
    // Set at the end of every power-on, cleared after a factory-test power-off.
    std::atomic<bool> mFtmPowerFlag{false};
    // 1 while the factory test's mode is on.
    std::atomic<int> mFtmMode{0};
    // The input detectors' debounce: events, or samples of the 20, that count as signal (the
    // factory test's mode lowers them).
    std::atomic<int> mDetectCountThreshold{10};
    std::atomic<int> mDetectSampleThreshold{10};
    // Input-detect events may arm their debounce (not during a power-on or the watch's end).
    std::atomic<bool> mInputDetectArmable{false};
    // An input showed signal during the DSP-only watch.
    std::atomic<bool> mSignalSeen{false};
    // The monitoring loop's clip checks run (power-on end to power-off start).
    std::atomic<bool> mClipCheckOn{false};
    // Clip detection on (the web input settings switch it).
    std::atomic<bool> mClipDetectEnable{true};
    // The end of the last power-off: milliseconds of the program's steady clock.
    std::atomic<int64_t> mPowerOffTime{0};
    // Protection's error bits (kDcError, kProtectInput, kOverTemperature).
    static constexpr unsigned kDcError = 1;
    static constexpr unsigned kProtectInput = 2;
    static constexpr unsigned kOverTemperature = 4;
    std::atomic<unsigned> mErrorFlags{0};
    // A protect-input trip is latched: later protect-input checks are skipped.
    std::atomic<int> mProtectLatch{0};
    // The VolC accessory was removed and its volume restore has not run yet.
    std::atomic<bool> mVolcJustRemoved{false};
    // The monitoring loop: ADC polling and protection checks are switched by the transitions.
    EventProcess* const mEventProcess;

protected:
    // The amplifier protection's release watcher: never started.
    void run() override {}

private:
    static constexpr int kPinCount = 12;
    inline static std::atomic<const BoardHub*> connectedHub{nullptr};

    HardwareControl2D();

    // The sequences, with the power lock held.
    int powerOnLocked();
    // On to `after` (off, or low-power standby).
    void powerOffLocked(PowerState after);
    // The DSP-only state's supply off: to `after` (off, or low-power standby).
    void powerDownDspOnly(PowerState after);
    // The board power script's verb that cuts the DSP's supply with the rest ("poweroff",
    // "poweroffBeforeUpgrade"); the lock file goes with the DSP's program.
    void powerOffBoard(const char* verb);
    // From whatever state a sleep starts in, to low-power standby: whether it got there.
    bool enterLowPowerStandby();
    // Arms the wake-up sources that the settings ask for: whether any is armed.
    bool armWakeSources();
    // Suspend to RAM: returns once the board has resumed.
    void suspendToRam();
    // The board's supply back after a sleep, then the power-on.
    void recoverFromSleep(const char* line);
    // The watch's passes until signal, its time-out, or another state or request.
    void watchSignal();
    void stampPowerOff();
    // The stored gains and level bar of power-on step 14.
    void applyOutputVolumes();
    // The protect input's trip: latched until a power-off or the factory test's clear.
    void tripProtectInput();
    // Protection disables the amplifier: slot 8 locked on, the web page told.
    void protect();
    void openVolcDetectLine();
    // The keys and detector inputs of handlekeyevent.
    void resetKey(int value);
    void ipResetKey(int value);
    void protectInput(int value);
    void triggerInput();
    void inputDetect(unsigned code, int value);
    void acDetect(int value);
    // The start-up power decision of illusoryRun.
    void startupPowerDecision();

    PowerStateMachine power;
    // Serialises the power transitions.
    std::mutex mPowerMutex;
    // A firmware update holds power-on off.
    std::atomic<bool> mPowerOnHeld{false};
    // GPIO numbers: four unused inputs, the output-mode relay, the two amplifier output path
    // mutes, the common phantom enable, the phantom power of inputs 0..3.
    const std::array<int, kPinCount> mPins;
    int mWakeupFd = -1;
    std::atomic<int> mAudioWakeState{1};
    std::atomic<int> mDeviceMute{0};
    std::atomic<bool> mAmpOutMuted{false};
    std::atomic<int> mPhantomMask{0};
    // The switch code of the mode applied last; 0 until one is.
    std::atomic<int> mAmpMode{0};
    // The enable line was cut by protection; recovery from the last protection is done.
    std::atomic<bool> mAmpDisabled{false};
    std::atomic<bool> mRecovered{true};
    // Orders protection's writes of the enable line against the start of a power-off, so that
    // none comes after it. Taken inside the power lock; nothing is taken inside it.
    std::mutex mEnableLineMutex;
    // The VolC detect line's value file, read-only; -1 when it cannot be opened.
    int mVolcDetFd = -1;
    mutable std::mutex mVolcMutex;
    bool mVolcConnected = false;
    // Whether the ducking process saw signal on an input last.
    std::atomic<int> inputstat{0};
    // Wall-clock seconds of the program at the reset and IP-reset keys' presses; 0 when no
    // press of this run is waiting for its release (main thread only).
    int64_t mResetKeyTime = 0;
    int64_t mIpKeyTime = 0;
    // The input detectors' debounce: its reason bits (bit 0 armed by an input-detect event),
    // the events counted meanwhile, its timer.
    std::atomic<unsigned> mDebounceBits{0};
    std::atomic<int> mInputDetectEvents{0};
    OneShotTimer mInputDetectTimer{[this] { timer_cnt_handler1(); }};
    // The mains-present task: queued or running.
    std::atomic<bool> mAcTaskPending{false};
    ThreadPool mThreadPool;
};
