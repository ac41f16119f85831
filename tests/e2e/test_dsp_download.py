"""The power-on loads the SigmaDSP's program on the simulated board, as the chip simulator sees
it: the board power script powers the chips, the DSP's reset line is released, then the control
registers and the three images go out in 4096-byte pieces; the power-off takes the supply and
with it what the DSP held. The power-on runs through hubprobe, the hub's own power path."""
import os

from ampboard import AmpBoard
from hubpower import hubprobe, started
from powerboard import set_keys
from systemfiles import store

DSP = 0x72
POWER_SCRIPT = "/etc/init.d/S90gpiopreset"
DSP_RESET_LINE = "/sys/class/gpio/gpio140/value"
LOCK_FILE = "/tmp/norvik_power_method_check_lock"
CHIPS = ["dsp", "adc1", "adc2", "volume", "codec", "leds"]
# The audio chain's buses and lines (the DSP's reset, the input stage's mute), the board script.
# The front panel and the network-audio module have lines and buses of their own, which the
# daemon's start-up sets.
AUDIO_CHAIN_BUSES = {"i2c-0", "i2c-gpio-no-adap", "cs49xxx_spi", "script"}
AUDIO_CHAIN_LINES = {140, 259}

# The start-up's control register writes (register, 16-bit value), in order ...
BEFORE_IMAGES = (
    [(0xF890, 0x0000), (0xF890, 0x0001), (0xF400, 0x0000), (0xF400, 0x0001), (0xF403, 0x0000),
     (0xF403, 0x0001), (0xF003, 0x0000), (0xF001, 0x0002), (0xF002, 0x0001), (0xF005, 0x0005),
     (0xF003, 0x0001), (0xF050, 0x1FFF), (0xF051, 0x001F), (0xF304, 0x0004), (0xF100, 0x0001),
     (0xF101, 0x0041), (0xF102, 0x0081), (0xF103, 0x00A2), (0xF104, 0x0041), (0xF105, 0x0049),
     (0xF106, 0x0051), (0xF107, 0x0059)]
    + [(reg, 0x0006) for reg in range(0xF140, 0xF148)]
    + [(reg, 0x001A if reg == 0xF194 else 0x0002) for reg in range(0xF180, 0xF198)]
    + [(0xF204, 0x9000), (0xF208, 0x4800), (0xF20C, 0x7000), (0xF210, 0x9000), (0xF214, 0x9000),
       (0xF218, 0x4800)])
# ... the pieces of the program image, the first and the second data image (address, bytes) ...
PIECES = [(0xC000, 4096), (0xC400, 3904),
          (0x0000, 4096), (0x0400, 4096), (0x0800, 4096), (0x0C00, 2116),
          (0x6000, 4096), (0x6400, 4096), (0x6800, 4096), (0x6C00, 4096), (0x7000, 4096),
          (0x7400, 4096), (0x7800, 320)]
# ... and the writes after them.
AFTER_IMAGES = [(0xF403, 0x0000), (0xF404, 0x0000), (0xF401, 0x0002), (0xF402, 0x0000),
                (0xF402, 0x0001), (0xF400, 0x0000)]


def dsp_writes(chips, since):
    """(acknowledged, length, register address and, for a control register, its value) of
    every DSP message after the mark."""
    return [(e["ack"], e["len"], int(e["data"][:4], 16),
             int(e["data"][4:8], 16) if e["len"] == 4 else None)
            for e in chips.events(since, bus="i2c-0") if e["addr"] == DSP]


def expected_download():
    return ([(True, 4, reg, value) for reg, value in BEFORE_IMAGES]
            + [(True, 2 + size, address, None) for address, size in PIECES]
            + [(True, 4, reg, value) for reg, value in AFTER_IMAGES])


def test_the_power_on_powers_the_chips_releases_reset_and_downloads_the_program(board):
    with AmpBoard() as chips:
        mark = chips.mark()
        assert hubprobe("poweron") == "0"

        assert [POWER_SCRIPT, "poweron"] in board.calls()
        assert all(state["powered"] for state in chips.chips().values())
        with open(DSP_RESET_LINE, encoding="ascii") as line:
            assert line.read().startswith("1")
        # Every message acknowledged: the supply was on and the reset line released before
        # the first; the program's image in pieces between the control registers.
        download = expected_download()
        assert dsp_writes(chips, mark)[:len(download)] == download
        assert chips.registers("dsp", 0xF402) == [1]
        assert os.path.exists(LOCK_FILE)


def test_the_daemon_leaves_the_chips_alone_until_it_powers_on(board):
    # The trigger holds the unit in network standby at start (trigger mode "no": active at 0).
    started(board)
    store("UPDATE systemsetting SET trigger='on', trigger_operation='network_standby'")
    set_keys(trig_in=0)
    with AmpBoard() as chips:
        mark = chips.mark()
        board.start(powered=True)
        audio_chain = [e for e in chips.events(mark) if e["bus"] in AUDIO_CHAIN_BUSES
                       or (e["bus"] == "gpio" and e["pin"] in AUDIO_CHAIN_LINES)]
        assert audio_chain == []


def test_the_power_off_takes_the_supply_and_what_the_dsp_held(board):
    with AmpBoard() as chips:
        assert hubprobe("reboot") == "0"
        calls = [call for call in board.calls() if call[0] == POWER_SCRIPT]
        assert calls == [[POWER_SCRIPT, "poweron"], [POWER_SCRIPT, "poweroff"]]
        assert not any(state["powered"] for state in chips.chips().values())
        chips.power("dsp", True)
        assert chips.dsp_memory(0xC000, 2000) == bytes(8000)


def test_a_program_still_loaded_is_not_downloaded_again(board):
    started(board)
    # A power method that keeps the lock file between power cycles ("1" loads as "0").
    store("UPDATE systemsetting SET autoonmethod='2'")
    with open(LOCK_FILE, "w", encoding="ascii"):
        pass
    # The DSP out of reset, as the earlier power-on left it.
    with open(DSP_RESET_LINE, "w", encoding="ascii") as line:
        line.write("1\n")
    with AmpBoard() as chips:
        mark = chips.mark()
        before = len(board.calls())
        assert hubprobe("reboot") == "0"
        # No control register and no image piece: the stored settings alone go out, as
        # parameter words on their pages.
        writes = dsp_writes(chips, mark)
        assert writes
        assert [w for w in writes if w[1] > 6 or (w[2] >= 0xF000 and w[2] != 0xF899)] == []
        calls = [call for call in board.calls()[before:] if call[0] == POWER_SCRIPT]
        assert calls == [[POWER_SCRIPT, "poweron"], [POWER_SCRIPT, "poweroffWithoutdsp"]]
        assert chips.chips()["dsp"]["powered"]
    os.unlink(LOCK_FILE)
