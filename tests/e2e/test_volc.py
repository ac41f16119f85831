"""The VolC accessory on ampcontrold (clock sped up): plugged in while the unit is on, its knob
sets the amplifier outputs' volume through a running average, announced on the text connections
and never stored; unplugged, the stored volume is back."""
from ampboard import AmpBoard
from powerboard import fast_clock
from settingsstore import texts
from textclient import local_client

KNOB = 5
# Raw codes of the knob: 0 mV is beyond the last step (101), 4095 (3299 mV) step 0.
KNOB_FAR_END, KNOB_LOW = 0, 4095


def stored_gains():
    return texts("SELECT output_gain FROM otheroutputsetting ORDER BY id LIMIT 2")


def test_the_knob_sets_the_volume_until_the_accessory_is_unplugged(board, monkeypatch):
    fast_clock(monkeypatch)
    board.start()
    with AmpBoard() as chips, local_client() as client, local_client() as listener:
        assert client.ask(b"PWON\r\n") == b"Pwr on\r\n"
        assert listener.line() == b"Pwr on\r\n"
        gains = stored_gains()
        chips.call("adc", channel=KNOB, raw=KNOB_LOW)
        chips.call("volc", plugged=True)
        board.wait_log(r"VOLC Connected!")

        # Held at the far end, the halving average climbs 50, 75, 88, 94, 97, 99, 100: each
        # step's gain in whole dB for both amplifier outputs.
        chips.call("adc", channel=KNOB, raw=KNOB_FAR_END)
        for db in (-21, -8, -3, -1, 0, 0, 0):
            assert listener.line() == f"OutputGain 1 {db}\r\n".encode()
            assert listener.line() == f"OutputGain 2 {db}\r\n".encode()
        assert listener.silent()
        assert stored_gains() == gains

        chips.call("volc", plugged=False)
        board.wait_log(r"VOLC Disconnected!")
        board.wait_log(r"Volc Just Disconnected")
        board.wait_log(r"RestoreSystemVolumeAfterVolcRemoval")
        assert stored_gains() == gains
        # The gain shown is the stored one again.
        assert client.ask(b"OUTPUT1 sta\r\n") == b"OutputGain 1 -21\r\n"
