"""Transcripts of every wire a change is announced on, compared with golden ones.

Five endpoints watch while a case drives one change (a page's put, a typed command, an event of
the board): two text connections (127.0.0.1:1883 "local" and the telnet port "telnet"), the
serial peer at the far end of the RS-232 control port ("serial") and two logged-in web pages
("page1", which makes the puts, and "page2"). What each received, in order and byte for byte, is
the case's transcript.

A case ends once each wire has shown everything the change sent it: a text connection answers an
empty line ("unknown command", left out of the transcript) after whatever was queued for it
before, and a page answers a heartbeat of its own after the texts queued for it (heartbeats are
left out too). The marker of the connection a command was typed on goes first, so that its
command has run to its end before the others are asked. What the daemon sends later from a
thread of its own the case awaits itself (a log line, a reply) before the markers.

The golden transcripts are files of tests/e2e/fixtures/wire, one per table: a case is a line
"== ID: ACTION" followed by one line per message, "ENDPOINT  TEXT" (the endpoints in a fixed
order; one that received nothing is left out). Text lines are shown without their line end
(CR LF), a backslash doubled, a byte outside printable ASCII as \\xNN, and bytes after the last
line end with a trailing " \\ (no line end)". Page messages are their texts with what changes
from run to run masked (the seconds since boot, the temperature, a login's token); "(as above)"
stands for the page's message before it again, and "page2  (as page1)" says that page2 received
exactly what page1 did.

Updating a fixture is deliberate. The board sees the repository read-only: with
AMP_WIRE_REWRITE=1 in its environment a table writes what the run saw to /board/wire/NAME.txt in
the board's state directory instead of comparing, and a person copies it over the fixture after
reviewing the diff (every changed line is a changed byte on a wire):

    AMP_WIRE_REWRITE=1 sim/board --build build/test --state /tmp/wire --no-daemon -- \
        python3 -m pytest -q -p no:cacheprovider tests/e2e/test_wire_web_to_text.py
    git diff --no-index tests/e2e/fixtures/wire /tmp/wire/wire
    cp /tmp/wire/wire/*.txt tests/e2e/fixtures/wire/
"""
import contextlib
import difflib
import json
import os
import re
import struct

from ampboard import AmpBoard
from conftest import wait_for
from serialpeer import SerialPeer
from settingsstore import probe_load
from systemfiles import store
from textclient import UNKNOWN, local_client, telnet_client
from webclient import PASSWORD, USER, RawPage, web_server_up

FIXTURES = os.path.join(os.path.dirname(__file__), "fixtures", "wire")
REWRITE = os.environ.get("AMP_WIRE_REWRITE") == "1"
REWRITTEN = "/board/wire"
TEXT_ENDPOINTS = ("local", "telnet", "serial")
PAGE_ENDPOINTS = ("page1", "page2")
ENDPOINTS = TEXT_ENDPOINTS + PAGE_ENDPOINTS
# The heartbeat numbers that mark the end of a page's transcript: never a case's.
MARKER_NUMS = 900000
NO_LINE_END = " \\ (no line end)"
AS_PAGE1 = "(as page1)"
AS_ABOVE = "(as above)"
NOT_COMPARED = "<not compared>"
# Deadlines of a case's reads: a power-on or a reopened port answers late.
READ_TIMEOUT = 30


def shown_bytes(data):
    """Printable ASCII as it is, a backslash doubled, anything else as \\xNN."""
    return "".join("\\\\" if b == 0x5C else chr(b) if 0x20 <= b < 0x7F else f"\\x{b:02x}"
                   for b in data)


def text_lines(data):
    """The received bytes as transcript lines: one per line end."""
    pieces = data.split(b"\r\n")
    lines = [shown_bytes(piece) for piece in pieces[:-1]]
    if pieces[-1]:
        lines.append(shown_bytes(pieces[-1]) + NO_LINE_END)
    return lines


def masked(text):
    """A page message with what changes from run to run masked: the seconds since boot, the
    temperature (the monitoring loop reads it at a moment of its own), a login's token."""
    text = re.sub(r'"uptime":"\d+"', '"uptime":"<uptime>"', text)
    text = re.sub(r'"temperature":"-?\d+"', '"temperature":"<temperature>"', text)
    return re.sub(r'"token":"[^"]*"', '"token":"<token>"', text)


def message_type(text):
    try:
        message = json.loads(text)
    except ValueError:
        return None
    return message.get("type") if isinstance(message, dict) else None


def is_marker(text):
    try:
        num = json.loads(text).get("num", 0)
    except (ValueError, AttributeError):
        return False
    return isinstance(num, int) and num >= MARKER_NUMS


class Page(RawPage):
    """A web page on a plain socket, read only when asked: the texts the server sends it, in
    order (pings answered, fragments joined)."""

    def __init__(self):
        super().__init__()
        self.token = ""

    def send_json(self, message):
        self.send(self.frame(json.dumps(message).encode()))

    def read_text(self):
        payload = b""
        while True:
            head = self._read(2)
            final, opcode, length = head[0] & 0x80, head[0] & 0x0F, head[1] & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            data = self._read(length)
            if opcode == 9:
                self.send(self.frame(data, opcode=10))
                continue
            if opcode == 8:
                raise EOFError(f"the page was closed: {data!r}")
            payload += data
            if final:
                return payload.decode()

    def until_num(self, num):
        """The texts up to and including the one that answers request num."""
        got = []
        while True:
            got.append(self.read_text())
            try:
                if json.loads(got[-1]).get("num") == num:
                    return got
            except (ValueError, AttributeError):
                pass

    def login(self):
        """Logs in; returns the answer (which carries the token)."""
        self.send_json({"type": "login", "username": USER, "password": PASSWORD})
        answer = self.read_text()
        reply = json.loads(answer)
        assert reply.get("errcode") == 200, reply
        self.token = reply["token"]
        return answer


class Wire:
    """The five endpoints, attached to a running daemon whose web account has left the factory
    credentials, and what each received since its last transcript."""

    def __init__(self):
        self.clients = {"local": local_client(), "telnet": telnet_client(),
                        "serial": SerialPeer()}
        self.pages = {name: Page() for name in PAGE_ENDPOINTS}
        for page in self.pages.values():
            page.login()
        self.marker = MARKER_NUMS
        self.num = 0
        # What a case read before the markers (a put's answer, a typed command's replies).
        self.early = {name: [] for name in PAGE_ENDPOINTS}
        self.early_bytes = {name: b"" for name in TEXT_ENDPOINTS}
        # Page messages left out of the transcripts, by a predicate on their text.
        self.ignored = None

    def close(self):
        for client in self.clients.values():
            client.close()
        for page in self.pages.values():
            page.close()

    def reconnect_telnet(self):
        self.clients["telnet"].close()
        self.clients["telnet"] = telnet_client()

    def put(self, group, members, page="page1"):
        """A page's put, read up to its answer."""
        self.num += 1
        asker = self.pages[page]
        asker.send_json({"type": group, "direction": "put", "token": asker.token,
                         "num": self.num, **members})
        self.early[page] += asker.until_num(self.num)

    def logout(self, page):
        self.put("logout", {}, page)

    def login(self, page):
        self.early[page].append(self.pages[page].login())

    def await_pushes(self, group, times):
        """Reads each page until it has received that many pushes of the group in this case."""
        for name, page in self.pages.items():
            while sum(message_type(text) == group for text in self.early[name]) < times:
                self.early[name].append(page.read_text())

    def type(self, line, endpoint="local", replies=0):
        """A command line typed on a text connection, and the first replies read. The serial
        port takes what one read brings as one line: a case typing there reads the command's
        replies before the marker may follow."""
        client = self.clients[endpoint]
        client.send(line.encode() + b"\r\n")
        for _ in range(replies):
            self.early_bytes[endpoint] += client.line(timeout=READ_TIMEOUT)

    def collect(self, first=None, closed=()):
        """Every endpoint's transcript since the last: the text connections' (the one given
        first), then the pages'. An endpoint in closed must have been closed by the daemon: its
        transcript is "<closed>", whatever came before the close."""
        got = {}
        order = [first] if first else []
        order += [name for name in TEXT_ENDPOINTS if name != first]
        for name in order:
            client = self.clients[name]
            if name in closed:
                assert client.closed(), f"{name} is still open"
                got[name] = ["<closed>"]
                continue
            client.send(b"\n")
            data = self.early_bytes[name] + client.read_until(UNKNOWN, timeout=READ_TIMEOUT)
            self.early_bytes[name] = b""
            got[name] = text_lines(data[:-len(UNKNOWN)])
        for name, page in self.pages.items():
            self.marker += 1
            page.send_json({"type": "heartbeat_request", "direction": "put", "token": page.token,
                            "num": self.marker})
            texts = self.early[name] + page.until_num(self.marker)
            self.early[name] = []
            got[name] = [masked(t) for t in texts
                         if not is_marker(t) and not (self.ignored and self.ignored(t))]
        return got


# --- the cases -----------------------------------------------------------------------------------

class Case:
    """One change, its id and what it does as the fixture shows it: drive(wire) makes it.
    first: the text endpoint it was typed on, whose marker goes first. then: waits for what
    follows the change on its own. awaits: (text, times), a line the daemon logs once what a
    thread of its own sends is out: the case waits until the log holds it that many times more
    than when the case began. pushes: (group, times), the pushes of a group that a thread of the
    daemon sends last: the case reads the pages until each has received them. closed: the text
    endpoints the daemon closes; a closed telnet connection is opened anew after the case unless
    reopen is false (the telnet port switched off). unsettled: endpoints whose transcript is
    read but not compared, as what reaches them depends on timing (shown as
    "<not compared>")."""

    def __init__(self, case_id, action, drive, first=None, then=None, awaits=None, pushes=None,
                 closed=(), reopen=True, unsettled=()):
        self.id, self.action, self.drive = case_id, action, drive
        self.first, self.then, self.awaits, self.pushes = first, then, awaits, pushes
        self.closed, self.reopen, self.unsettled = closed, reopen, unsettled


def put(case_id, group, members, page="page1", **options):
    return Case(case_id, f"{page} puts {group} {json.dumps(members)}",
                lambda wire: wire.put(group, members, page), **options)


def typed(case_id, line, endpoint="local", replies=0, **options):
    return Case(case_id, f"{endpoint} types {line}",
                lambda wire: wire.type(line, endpoint, replies), first=endpoint, **options)


def event(case_id, action, drive, **options):
    return Case(case_id, action, drive, **options)


def render(case_id, action, transcript):
    lines = [f"== {case_id}: {action}"]
    for name in ENDPOINTS:
        messages = transcript.get(name, [])
        if name in PAGE_ENDPOINTS:
            if name == "page2" and messages and messages == transcript.get("page1"):
                messages = [AS_PAGE1]
            else:
                messages = [AS_ABOVE if k and text == messages[k - 1] else text
                            for k, text in enumerate(messages)]
        lines += [f"{name:<8}{line}".rstrip() for line in messages]
    return lines


def parse(path):
    """The fixture's cases: id -> the case's lines (its header first)."""
    cases = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if not line or line.startswith("#"):
                continue
            if line.startswith("== "):
                current = line[3:].split(":", 1)[0]
                cases[current] = []
            if current is not None:
                cases[current].append(line)
    return cases


class Golden:
    """One table's golden transcripts (fixtures/wire/NAME.txt)."""

    def __init__(self, name, description):
        self.name = name
        self.path = os.path.join(FIXTURES, name + ".txt")
        self.description = description
        self.cases = {} if REWRITE else parse(self.path)
        self.seen = {}
        self.differences = []

    def check(self, case_id, action, transcript):
        lines = render(case_id, action, transcript)
        assert case_id not in self.seen, f"case {case_id} twice"
        self.seen[case_id] = lines
        golden = self.cases.get(case_id)
        if not REWRITE and golden != lines:
            self.differences.append("\n".join(difflib.unified_diff(
                golden or [], lines, f"{case_id}, golden", f"{case_id}, this run", lineterm="")))

    def finish(self):
        """Fails with every case that differed (or is no longer run); with AMP_WIRE_REWRITE=1
        writes the table's file anew in the board's state directory instead."""
        if REWRITE:
            os.makedirs(REWRITTEN, exist_ok=True)
            with open(os.path.join(REWRITTEN, self.name + ".txt"), "w", encoding="utf-8") as f:
                f.write("".join(f"# {line}\n".replace("# \n", "#\n")
                                for line in self.description.splitlines()))
                for lines in self.seen.values():
                    f.write("\n" + "\n".join(lines) + "\n")
            return
        missing = [case for case in self.cases if case not in self.seen]
        assert not self.differences and not missing, "\n\n".join(
            self.differences + ([f"not run: {missing}"] if missing else []))


def run_table(board, wire, golden, cases):
    """Runs the cases in order on one daemon, each compared with its golden transcript."""
    try:
        for case in cases:
            run_case(board, wire, golden, case)
    finally:
        # What ran is written out even when a case failed to end, to show how far it came.
        if REWRITE:
            golden.finish()
    if not REWRITE:
        golden.finish()


def run_case(board, wire, golden, case):
    if case.awaits:
        text, times = case.awaits
        logged = board.log_now().count(text) + times
    case.drive(wire)
    if case.then:
        case.then(wire)
    if case.awaits:
        wait_for(lambda: board.log_now().count(text) >= logged, timeout=READ_TIMEOUT,
                 what=f"{text!r} logged {times} more times")
    if case.pushes:
        wire.await_pushes(*case.pushes)
    transcript = wire.collect(case.first, case.closed)
    for name in case.unsettled:
        transcript[name] = [NOT_COMPARED]
    golden.check(case.id, case.action, transcript)
    if "telnet" in case.closed and case.reopen:
        wire.reconnect_telnet()


# --- the daemon --------------------------------------------------------------------------------

# The program's clock runs this much faster: a reopened port's second, the pauses of a power-on.
CLOCK_SPEED = 10


def start_in_network_standby(board, monkeypatch):
    """Starts the daemon with the web account's credentials changed from the factory ones (a
    page's login logs in), the trigger's operation "mute" (a change of the trigger's mode or
    switch then asks for no power change) and the auto-standby countdowns ten hours long (none
    ends during a test), and puts the unit in network standby once its start-up power-on is
    over: nothing runs on its own (no ducking pass, no temperature), so a page receives only
    what a case makes."""
    monkeypatch.setenv("AMP_CLOCK_SPEED", str(CLOCK_SPEED))
    probe_load()
    store("UPDATE usersetting SET changetype=1")
    store("UPDATE systemsetting SET trigger_operation='mute', autostandby_time='600'")
    store("UPDATE standby_settings SET network_standby_time='600', low_power_standby_time='600'")
    board.start(powered=True)
    with local_client() as client:
        assert client.ask(b"StbyMode Net\r\n") == b"StbyMode net\r\n"
        assert client.ask(b"PWOFF\r\n") == b"Pwr off\r\n"
        board.wait_log("devie poweroff end...")
    wait_for(web_server_up, what="the web server")


def pushed_by_a_running_unit(text):
    """What a powered unit pushes on a clock of its own, left out of the transcripts of cases
    that power it: the ducking pass's input group once a second, and each new temperature."""
    try:
        message = json.loads(text)
    except ValueError:
        return False
    if not isinstance(message, dict):
        return False
    return (message.get("type") == "input_settings" and "num" not in message) or (
        list(message) == ["temperature"])


# Logged once a power-on, or a power-off, has sent all it sends.
POWERED_ON = ("device poweron end...", 1)
POWERED_OFF = ("devie poweroff end...", 1)


@contextlib.contextmanager
def attached(board, monkeypatch, running_unit=False):
    """The five endpoints on a daemon started in network standby, with the chip simulator's
    client as wire.chips. For a table that powers the unit, running_unit leaves out of the
    pages' transcripts what it pushes on a clock of its own."""
    start_in_network_standby(board, monkeypatch)
    wire = Wire()
    if running_unit:
        wire.ignored = pushed_by_a_running_unit
    with AmpBoard() as chips:
        wire.chips = chips
        try:
            yield wire
        finally:
            wire.close()
