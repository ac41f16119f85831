"""The trigger's whole-device mute on ampcontrold (clock sped up): muting and releasing the device
keeps the attenuator mutes a person set, in the settings and after the release."""
from powerboard import fast_clock, set_keys
from settingsstore import texts
from textclient import local_client


def stored_mutes():
    return [row[0] for row in texts("SELECT atte_mute FROM oadjsetting ORDER BY id")]


def test_trigger_mute_and_release_keep_a_persons_own_mutes(board, monkeypatch):
    fast_clock(monkeypatch)
    board.start()
    with local_client() as client:
        assert client.ask(b"PWON\r\n") == b"Pwr on\r\n"
        client.ask(b"OADJ output3 atte mute\r\n")
        assert client.ask(b"TriggerOperation mute\r\n") == b"TriggerOperation mute\r\n"
        own = ["unmute", "unmute", "mute", "unmute", "unmute", "unmute"]
        assert stored_mutes() == own

        # The trigger input asserted (trigger mode "no": active low), then the trigger on.
        set_keys(trig_in=0)
        assert client.ask(b"Trigger on\r\n") == b"Trigger on\r\n"
        board.wait_log(r"set device mute status: 1")
        assert stored_mutes() == own

        set_keys(trig_in=1)
        assert client.ask(b"Trigger off\r\n") == b"Trigger off\r\n"
        board.wait_log(r"set device mute status: 0")
        assert stored_mutes() == own
