"""Input clipping on ampcontrold (clock sped up): an analogue input that clips is pulled down to
-18 dB on the input volume chip and the text connections hear "InputClip true"; once the clip
hold time has passed without clipping its pair climbs back in 1 dB steps to its own level (a
microphone to 0 dB, a line input to -6 dB) and "InputClip false" follows. The inputs that did not
clip are never touched."""
import asyncio
import json
import time

from ampboard import AmpBoard
from conftest import wait_for
from test_power_manager import input_row, settings
from textclient import UNKNOWN, local_client
from webclient import ask, login, page, receive

SPEED = 10
HOLD = 5
VOLUME_BUS = "i2c-gpio-no-adap"


def code(db):
    """The volume chip's code of a level: 0.5 dB steps down from 31.5 dB."""
    return 254 - int(2 * (db + 95))


def volume_writes(chips, mark):
    """(register, code) of every single-register write to the volume chip after the mark."""
    return [(int(e["data"][:2], 16), int(e["data"][2:4], 16))
            for e in chips.events(mark, bus=VOLUME_BUS) if e["op"] == "write" and e["len"] == 2]


def test_a_clipping_input_pair_is_pulled_down_held_and_ramped_back(board, monkeypatch):
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    # Input 1 a microphone, the others line inputs.
    settings(board, f"UPDATE inputsetting SET analog_type='microphone' WHERE id={input_row(0)}",
             held_off=False)
    board.wait_log("device poweron end...", timeout=60)
    own = [code(0)] * 2 + [code(-6)] * 6
    with AmpBoard() as chips, local_client() as client, local_client() as listener:
        assert client.ask(f"ClipHold {HOLD}\r\n".encode()) == f"ClipHold {HOLD}\r\n".encode()
        assert listener.line() == f"ClipHold {HOLD}\r\n".encode()
        wait_for(lambda: chips.registers("volume", 0, 8) == own, what="the inputs' own levels")
        mark = chips.mark()

        chips.set_input_clip(1, True)
        listener.expect(b"InputClip true\r\n", timeout=30)
        assert chips.registers("volume", 0, 8) == [code(-18)] * 4 + own[4:]
        assert "Channel 1 and 2 clipping detected" in board.log()
        chips.set_input_clip(1, False)
        released = time.monotonic()

        # Every further check while it clipped said so again.
        line = listener.line(timeout=30)
        while line == b"InputClip true\r\n":
            line = listener.line(timeout=30)
        assert line == b"InputClip false\r\n"
        # The hold counts from the last check that saw clipping, at most a check before.
        assert time.monotonic() - released >= (HOLD - 1) / SPEED
        assert chips.registers("volume", 0, 8) == own
        assert "Channel out of clipping mode" in board.log()

        writes = volume_writes(chips, mark)
        # Only input 1 and 2's registers were written: down to -18 dB, then one step a dB.
        assert {register for register, _ in writes} == {0, 1, 2, 3}
        for register, top in [(0, 0), (1, 0), (2, -6), (3, -6)]:
            codes = [value for r, value in writes if r == register]
            last_down = len(codes) - 1 - codes[::-1].index(code(-18))
            assert codes[last_down + 1:] == [code(db) for db in range(-17, top + 1)], register


def test_a_clipping_pair_made_line_inputs_from_the_web_page_is_released_at_once(board,
                                                                               monkeypatch):
    """The pair's stage is set anew for its new type: its clip LEDs are released at once, and
    no ramp back (nor "InputClip false") follows once the hold time has passed."""
    hold = 20
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    settings(board, f"UPDATE inputsetting SET analog_type='microphone' WHERE id={input_row(0)}",
             "UPDATE usersetting SET changetype=1", held_off=False)
    board.wait_log("device poweron end...", timeout=60)
    with AmpBoard() as chips, local_client() as client, local_client() as listener:
        assert client.ask(f"ClipHold {hold}\r\n".encode()) == f"ClipHold {hold}\r\n".encode()
        assert listener.line() == f"ClipHold {hold}\r\n".encode()
        idle = chips.panel()["inputs"][:2]
        chips.set_input_clip(1, True)
        listener.expect(b"InputClip true\r\n", timeout=30)
        wait_for(lambda: chips.panel()["inputs"][:2] != idle, what="the clip LEDs")
        chips.set_input_clip(1, False)

        async def make_line_inputs():
            ws = await page()
            token = await login(ws)
            reply = json.loads(await ask(ws, {"type": "input_settings", "direction": "put",
                                              "token": token, "num": 1,
                                              "chin1": {"analogtype": "balance"}}))
            # The settings pushed meanwhile come first.
            while reply.get("num") != 1:
                reply = json.loads(await receive(ws))
            assert reply["analogtype"]["ch0"] == reply["analogtype"]["ch1"] == "balance"
            await ws.close()

        asyncio.run(make_line_inputs())
        mark = chips.mark()
        wait_for(lambda: chips.panel()["inputs"][:2] == idle, timeout=0.2,
                 what="the clip LEDs released")
        # Past the hold time and a few checks more.
        time.sleep((hold + 3) / SPEED)
        assert volume_writes(chips, mark) == []
        listener.send(b"\n")
        assert b"InputClip false" not in listener.read_until(UNKNOWN)


def test_clip_detection_comes_back_12_s_after_the_latest_mute_cycle(board, monkeypatch):
    """A phantom change runs the mute cycle, which turns input clip detection off: it comes back
    12 s after the last put that ran one, whatever earlier puts ran."""
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(SPEED))
    settings(board, "UPDATE usersetting SET changetype=1", held_off=False)
    board.wait_log("device poweron end...", timeout=60)

    async def phantom_changes():
        ws = await page()
        token = await login(ws)
        for num, phantom in enumerate(["on", "off"], start=1):
            await ws.send(json.dumps({"type": "input_settings", "direction": "put",
                                      "token": token, "num": num,
                                      "chin3": {"phantom_power": phantom}}))
            while json.loads(await receive(ws)).get("num") != num:
                pass
        await ws.close()

    with AmpBoard() as chips, local_client() as listener:
        asyncio.run(phantom_changes())
        ended = time.monotonic()
        chips.set_input_clip(3, True)
        while listener.line(timeout=30) != b"InputClip true\r\n":
            pass
        # A clip check comes at most 0.9 s after detection is back.
        assert time.monotonic() - ended >= (12 - 1) / SPEED
        assert "Channel 3 and 4 clipping detected" in board.log()
