"""The web settings groups through a real websocket client on port 3000: each group's read on a
fresh board byte for byte, the read while nobody is logged in, a power request, a phantom
change, a burst of input puts, and a text command's change pushed to a logged-in page
(test_web_groups_puts: each group's puts; test_web_groups_addresses: the static addresses)."""
import asyncio
import json
import os
import re

import pytest

from ampboard import AmpBoard
from powerboard import compact, in_order
from settingsstore import texts
from textclient import UNKNOWN, local_client
from webclient import login, page, receive, start_logged_in_account

GOLDEN = os.path.join(os.path.dirname(__file__), "fixtures", "web", "groups")
GROUPS = ["system_settings", "input_settings", "other_output_settings", "mixer_settings",
          "output_settings", "ducking_settings", "serial_port_settings"]


@pytest.fixture
def daemon(board, monkeypatch):
    # The start-up power-on's pauses pass on the program's clock.
    monkeypatch.setenv("AMP_CLOCK_SPEED", "10")
    start_logged_in_account(board)
    return board


@pytest.fixture
def daemon_held_off(board):
    """For what does not depend on the unit being on: no power-on to wait for."""
    start_logged_in_account(board, held_off=True)
    return board


def shown(text):
    """The reply with what changes from run to run masked: the seconds since boot, and the
    temperature, which the monitoring loop's first reading replaces at a moment of its own."""
    text = re.sub(r'"uptime":"\d+"', '"uptime":"<uptime>"', text)
    return re.sub(r'"temperature":"-?\d+"', '"temperature":"<temperature>"', text)


async def answer(ws, num):
    """The reply to request num; pushes that come before it are passed over."""
    while True:
        text = await receive(ws)
        if json.loads(text).get("num") == num:
            return text


async def request(ws, token, group, direction, num, members=None):
    """Sends a request of the group and returns its reply."""
    await ws.send(json.dumps({"type": group, "direction": direction, "token": token, "num": num,
                              **(members or {})}))
    return await answer(ws, num)


def lines_before_marker(client):
    """The lines the text connection received so far: an empty line's answer marks their end."""
    client.send(b"\n")
    return client.read_until(UNKNOWN)[:-len(UNKNOWN)].decode().splitlines()


def test_reads_on_a_fresh_board_match_the_golden_replies(daemon):
    async def run():
        ws = await page()
        token = await login(ws)
        for group in GROUPS:
            with open(os.path.join(GOLDEN, group + ".json"), encoding="utf-8") as f:
                golden = f.read().rstrip("\n")
            assert shown(await request(ws, token, group, "get", 1)) == golden, group
        await ws.close()

    asyncio.run(run())


# The reply to a settings group's read or put for a token of a login that still has the factory
# credentials: nobody is logged in, and the token opens the account commands alone.
NOT_LOGGED_IN = '{"num":1,"status":402}'


def test_nobody_logged_in_reads_402_and_changes_nothing(board):
    # The factory credentials: a login hands out a token, but nobody is logged in.
    board.start()

    async def run():
        ws = await page()
        token = await login(ws)
        for group in GROUPS:
            assert await request(ws, token, group, "get", 1) == NOT_LOGGED_IN, group
        # Nor does the token of such a login change anything.
        for group, members in (("serial_port_settings", {"parity": "Odd"}),
                               ("ducking_settings", {"input1": {"depth": "10"}})):
            assert await request(ws, token, group, "put", 1, members) == NOT_LOGGED_IN
        await ws.close()

    asyncio.run(run())
    assert texts("SELECT parity FROM serial_port_setting") == [("N",)]
    assert texts("SELECT depth FROM duckingsetting WHERE id = 0") == [("20",)]


def test_a_power_request_answers_nothing_more_and_skips_the_next_read(daemon):
    async def run():
        ws = await page()
        token = await login(ws)
        client = local_client()
        members = {"system_standby": "disabled", "telnet": "disabled"}
        assert await request(ws, token, "system_settings", "put", 5, members) == '{"num":5}'
        assert lines_before_marker(client) == ["Pwr on"]
        assert await request(ws, token, "system_settings", "get", 6) == '{"num":6}'
        client.close()
        await ws.close()

    asyncio.run(run())
    assert texts("SELECT enabled FROM telnet_setting") == [("enabled",)]


# A phantom power change as the board sees it: the pre-mute, the open amplifier path (8 and 4
# ohm) closed, the amplifier disabled and the input stage muted; the supply of inputs 1 and 2;
# then all of it back in the reverse order.
MUTE_CYCLE = ["gpio 258=0", "gpio 232=1", "gpio 267=0", "gpio 259=0", "gpio 131=1", "gpio 130=1",
              "gpio 259=1", "gpio 267=1", "gpio 232=0", "gpio 258=1"]


def test_a_phantom_change_runs_inside_the_mute_cycle(daemon):
    client = local_client()
    assert client.ask(b"PWON\r\n", timeout=60) == b"Pwr on\r\n"
    chips = AmpBoard()
    mark = chips.mark()

    async def run():
        ws = await page()
        token = await login(ws)
        members = {"chin1": {"phantom_power": "on"}}
        reply = json.loads(await request(ws, token, "input_settings", "put", 7, members))
        assert reply["phantom_power"]["ch0"] == reply["phantom_power"]["ch1"] == "on"
        await ws.close()

    asyncio.run(run())
    events = compact(chips.events(mark))
    assert in_order(events, *MUTE_CYCLE), events
    chips.close()
    client.close()


SETTLE_PUTS = 300
PIPELINED = 50


def threads(board):
    with open(f"/proc/{board.daemon.pid}/status", encoding="utf-8") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("Threads:"))


def test_input_puts_in_a_burst_start_no_thread_each(daemon_held_off):
    """Each input put ends with a settle step 2 s later: a burst of puts well inside that time
    leaves the daemon with its threads, not one more per put."""
    async def run():
        ws = await page()
        token = await login(ws)
        before = threads(daemon_held_off)
        for first in range(0, SETTLE_PUTS, PIPELINED):
            for num in range(first, first + PIPELINED):
                await ws.send(json.dumps({"type": "input_settings", "direction": "put",
                                          "token": token, "num": num}))
            await answer(ws, first + PIPELINED - 1)
        assert threads(daemon_held_off) <= before + 1
        await ws.close()

    asyncio.run(run())


def test_a_text_command_change_is_pushed_to_a_logged_in_page(daemon):
    async def run():
        ws = await page()
        await login(ws)
        client = local_client()
        client.send(b"Trigger on\r\n")
        while True:
            pushed = json.loads(await receive(ws))
            if pushed.get("type") == "system_settings":
                break
        assert pushed["status"] == 200 and pushed["trigger"] == "on"
        client.close()
        await ws.close()

    asyncio.run(run())
