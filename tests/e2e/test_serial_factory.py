"""The factory-test commands, as the production line's test station sends them on the far end
of the board's "/dev/ttyS1": each request frame with the reply frame it gets and what it did to
the board (GPIO levels, the front panel, the DSP's words, the call log, flash, the settings)
(test_serial_factory_powered: the commands that need the unit on; test_serial_factory_test_mode:
the test mode)."""
import pytest

from ampboard import AmpBoard
from conftest import wait_for
from powerboard import fast_clock
from serialpeer import SerialPeer
from settingsstore import BOARD_MAC, FLASH_SERIAL, rows
from systemfiles import FLASH_MAC, FLASH_SERIAL_OFFSET, flash

PRE_MUTE, AMP_ENABLE, REAR_LEDS = 258, 267, (136, 137)
POWER_OFF_END = "devie poweroff end..."


def frame(payload):
    body = b"\xff\x55\x11\x00\x00\x00\x00" + bytes([len(payload) & 0xFF, len(payload) >> 8])
    body += payload
    return body + bytes([-sum(body) & 0xFF])


def reply(text):
    body = b"\xff\x55\x11\x00\x00\x00\x00" + bytes([len(text), 0]) + text
    return body + bytes([-sum(body) & 0xFF])


def enable_line():
    with open(f"/sys/class/gpio/gpio{AMP_ENABLE}/value", encoding="ascii") as f:
        return f.read().strip()


def system_row():
    return rows("systemsetting")[0]


def open_station(board, monkeypatch, start):
    """The station's end of the port and the chips, once start has started the daemon. A
    fresh unit's start-up powers it on before the start returns: what that power-on reported on
    the port is gone before the station asks."""
    fast_clock(monkeypatch)
    start(board)
    with SerialPeer() as peer, AmpBoard() as chips:
        yield peer, chips


@pytest.fixture
def station(board, monkeypatch):
    yield from open_station(board, monkeypatch, lambda b: b.start(powered=True))


def ask(station, request, answer, then_silent=True):
    """Sends the request and reads its answer; with then_silent, nothing follows it. A request
    whose answer comes before what it set going reports (a power-on's mode report) is asked
    without: the report may follow the answer at once."""
    peer, _ = station
    peer.send(frame(request))
    if callable(answer):
        answer = answer()
    if answer is not None:
        assert peer.read(len(reply(answer)), timeout=30) == reply(answer)
    if then_silent:
        assert peer.silent()


# (request payload, reply payload or None for none, the effect on the board or None).
CASES = [
    (b"at+ftm+ftmver=?", b"OK,ftmver=V1.0", None),
    (b"at+ftm+ftmver=1", None, None),
    (b"at+ftm+nosuch=1", b"OK", None),
    (b"at+ftm+ethver=1", None, None),
    (b"at+ftm+csn=?", b"OK,csn=" + FLASH_SERIAL.encode(), None),
    (b"at+ftm+swver=?", b"OK,swver=V1_0.0.9", None),
    (b"at+ftm+csn=SN-42 b", b"OK",
     lambda c: flash(FLASH_SERIAL_OFFSET, 12) == b"SN-42 b" + bytes(5)),
    (b"at+ftm+csn=?", b"OK,csn=SN-42 b", None),
    # Refused before anything reaches flash: too long for its field, not printable, empty.
    (b"at+ftm+csn=" + b"7" * 65, b"ERROR", lambda c: flash(FLASH_SERIAL_OFFSET, 8) == b"SN-42 b\0"),
    (b"at+ftm+csn=a\x01b", b"ERROR", lambda c: flash(FLASH_SERIAL_OFFSET, 8) == b"SN-42 b\0"),
    (b"at+ftm+csn=", b"ERROR", None),
    (b"at+ftm+ethmac=?", b"OK,ethmac=" + BOARD_MAC.replace(":", "").encode(), None),
    (b"at+ftm+ethmac=00:11:22:33:44:zz", b"OK,error ethmac",
     lambda c: flash(FLASH_MAC, 6) == bytes.fromhex(BOARD_MAC.replace(":", ""))),
    (b"at+ftm+ethmac=", b"ERROR", None),
    (b"at+ftm+swver=1", b"ERROR", None),
    (b"at+ftm+type=?", lambda: b"OK,model type=" + system_row()["devicemodel"].encode(), None),
    (b"at+ftm+type=1", b"ERROR", None),
    (b"at+ftm+triggermode=?", b"OK,triggermode:network_standby", None),
    (b"at+ftm+triggermode=3", b"OK",
     lambda c: (system_row()["trigger"], system_row()["trigger_mode"],
                system_row()["trigger_operation"]) == ("on", "no", "mute")),
    (b"at+ftm+triggermode=4", b"ERROR", None),
    (b"at+ftm+premute=1", b"OK,pre mute", lambda c: c.gpio(PRE_MUTE) == 0),
    (b"at+ftm+premute=0", b"OK,pre unmute", lambda c: c.gpio(PRE_MUTE) == 1),
    (b"at+ftm+premute=10", b"ERROR", None),
    (b"at+ftm+ampmute=1", b"OK,amp mute", lambda c: enable_line() == "0"),
    (b"at+ftm+ampmute=0", b"OK,amp unmute", lambda c: enable_line() == "1"),
    (b"at+ftm+ampmute=?", b"ERROR", None),
    (b"at+ftm+rearled=1", b"OK", lambda c: [c.gpio(p) for p in REAR_LEDS] == [1, 1]),
    (b"at+ftm+rearled=0", b"OK", lambda c: [c.gpio(p) for p in REAR_LEDS] == [0, 0]),
    (b"at+ftm+rearled=2", b"ERROR", None),
    (b"at+ftm+volume=0", b"OK", None),
    (b"at+ftm+volume=101", b"ERROR", None),
    (b"at+ftm+volume=-1", b"ERROR", None),
    (b"at+ftm+volume=abc", b"ERROR", None),
    (b"at+ftm+volume=4x", b"ERROR", None),
    (b"at+ftm+led=5", b"ERROR", None),
    (b"at+ftm+led=", b"ERROR", None),
    (b"at+ftm+source=12,2", b"OK",
     lambda c: [r["analog_type"] for r in rows("inputsetting")[:4]]
     == ["microphone", "microphone", "balance", "balance"]),
    (b"at+ftm+source=5,0", b"ERROR", None),
    (b"at+ftm+source=1,3", b"ERROR", None),
    (b"at+ftm+source=1", b"ERROR", None),
    (b"at+ftm+source=1,0,1", b"ERROR", None),
    (b"at+ftm+ipmode=0", b"ERROR", None),
    (b"at+ftm+reboot=0", b"ERROR", None),
    (b"at+ftm+reset=0", b"ERROR", None),
    (b"at+ftm+default=0", b"ERROR", None),
    (b"at+ftm+pwron=x", b"ERROR", None),
    (b"at+ftm+audiosensedet=1", b"ERROR", None),
    (b"at+ftm+temperature=0,?", b"ERROR", None),  # the unit is in standby: no DSP
    (b"at+ftm+temperature=?", b"ERROR", None),
    (b"at+ftm+agingmode=2", b"ERROR", None),
    (b"at+ftm+ethip=?", b"OK,ethip=192.168.1.100", None),
    (b"at+ftm+ethip=1", b"ERROR", None),
    (b"at+ftm+multi_aux_in=1", None, None),
    (b"at+ftm+multi_aux_in=9", b"ERROR", None),
    (b"at+ftm+multi_aux_in=", b"ERROR", None),
    (b"at+ftm+triggerin=?", b"OK,triggerin=0", None),
    (b"at+ftm+triggerin=1", b"ERROR", None),
    # The idle board's switches read 100 V and 70 V off, 8 ohm on.
    (b"at+ftm+velmor_swmode=?", b"OK,velmor-swmode=8o", None),
    (b"at+ftm+velmor_swmode=1", b"ERROR", None),
]


def test_commands(board, station):
    """The whole table on one running daemon with the factory settings, in order: a later row
    may rely on an earlier. The station first puts the unit its start-up powered on to
    standby."""
    ask(station, b"at+ftm+pwron=0", b"OK")
    board.wait_log(POWER_OFF_END, timeout=60)
    for request, answer, effect in CASES:
        ask(station, request, answer)
        if effect:
            assert wait_for(lambda: effect(station[1]), what=f"the effect of {request!r}")
