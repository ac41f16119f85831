"""The trigger's whole-device mute on ampcontrold (clock sped up), seen where it acts: the six
outputs' attenuator mutes in the DSP, the two amplifier output paths and the mute LED. Muting
and releasing the device keeps the attenuator mutes a person set, in the settings, and the
release brings them back in the DSP."""
from ampboard import AmpBoard
from conftest import wait_for
from powerboard import fast_clock, set_keys
from settingsstore import texts
from textclient import local_client

# The outputs' attenuator mute words (0 mutes, 1.0 in 8.24 passes), the amplifier's output
# paths of 8/4 ohms and of 100/70 V ("1" muted).
ATTENUATOR_MUTES = (550, 553, 443, 440, 449, 446)
PASSES, MUTES = 0x01000000, 0
PATHS = (232, 263)


def device(chips):
    """The attenuator mute words, the paths' levels and whether the mute LED is lit."""
    paths = []
    for pin in PATHS:
        with open(f"/sys/class/gpio/gpio{pin}/value", encoding="ascii") as f:
            paths.append(f.read().strip())
    return ([chips.dsp_param(address) for address in ATTENUATOR_MUTES], paths,
            chips.panel()["mute"] > 0)


def muted():
    """The whole device muted."""
    return [MUTES] * 6, ["1", "1"], True


def stored_mutes():
    return [row[0] for row in texts("SELECT atte_mute FROM oadjsetting ORDER BY id")]


def test_trigger_mute_and_release_keep_a_persons_own_mutes(board, monkeypatch):
    fast_clock(monkeypatch)
    board.start()
    with AmpBoard() as chips, local_client() as client:
        assert client.ask(b"PWON\r\n") == b"Pwr on\r\n"
        client.ask(b"OADJ output3 atte mute\r\n")
        assert client.ask(b"TriggerOperation mute\r\n") == b"TriggerOperation mute\r\n"
        own = ["unmute", "unmute", "mute", "unmute", "unmute", "unmute"]
        assert stored_mutes() == own
        # Output 3 muted by a person; the idle board's switch stands at 8 ohms.
        playing = ([PASSES, PASSES, MUTES, PASSES, PASSES, PASSES], ["0", "1"], False)
        wait_for(lambda: device(chips) == playing, what="the unit playing")

        # The trigger input asserted (trigger mode "no": active low), then the trigger on.
        set_keys(trig_in=0)
        assert client.ask(b"Trigger on\r\n") == b"Trigger on\r\n"
        wait_for(lambda: device(chips) == muted(), what="the device muted")
        assert stored_mutes() == own

        set_keys(trig_in=1)
        assert client.ask(b"Trigger off\r\n") == b"Trigger off\r\n"
        wait_for(lambda: device(chips) == playing, what="the device released")
        assert stored_mutes() == own
