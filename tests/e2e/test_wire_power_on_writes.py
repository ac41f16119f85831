"""What a power-on writes to the chips, write for write, with a stored state far from the
factory's: inputs paired, gained, muted and typed (a microphone with its phantom supply), the
outputs' filters, EQ bands, delays, attenuators and volumes, the mixer's crosspoints and an
input's ducking, all changed while the unit stood in network standby. The chip simulator's
ordered log of bus transactions from PWON to its answer is compared with
fixtures/wire/power_on_writes.txt: per chip, every write in order (the first 64 bytes of a
longer one, which is all the log keeps, with its length), and the board's GPIO levels and power
script verbs. Each chip's writes are compared apart from the others': threads of their own (the
LED driver's, the input stage's settling) write to some of them, so how the chips' writes
interleave depends on timing. Reads are left out, and with them the writes that open them (the
register's address; the DSP's access register, the ADCs' clip detection restarted): the
ducking pass reads the input levels every 10 ms from the moment the DSP is up, and the
monitoring loop the ADCs' clip flags every few passes once the unit is on. The LED driver's
thread draws on a clock of its own, at times after the answer: the log is taken once its
writes are there.

With AMP_WIRE_REWRITE=1 the sequence seen is written to /board/wire/power_on_writes.txt instead
of compared (wiretranscript.py tells how to copy it over the fixture)."""
import difflib
import os
import time

from ampboard import AmpBoard
from deadline import scaled
from textclient import local_client
from wiretranscript import FIXTURES, REWRITE, REWRITTEN, Page, start_in_network_standby

FIXTURE = "power_on_writes.txt"
# Bus, 8-bit I2C address (None for the SPI bus) and the chip's name in the fixture.
CHIPS = {("i2c-0", 0x72): "dsp", ("i2c-0", 0x94): "adc1", ("i2c-0", 0x96): "adc2",
         ("i2c-gpio-no-adap", 0x80): "volume", ("cs49xxx_spi", None): "codec",
         ("i2c-1", 0x68): "leds"}
# A read is opened by a write of the register's address (two bytes on the DSP, one on the
# others), and on the DSP and the ADCs by a write before that: the DSP's access register, and
# the ADCs' clip detection restarted before their flags are read.
ADDRESS_LENGTH = {"dsp": 2}
OPENER = {"dsp": ("f899", 4), "adc1": ("6011", 2), "adc2": ("6011", 2)}

# Typed on 127.0.0.1:1883 while the unit is off: each is stored, and reaches the chips at the
# next power-on.
STORED_BY_COMMANDS = [
    "INPUT input3 mode mono",
    "INPUT input1 gain-12",
    "INPUT input3 gain-6",
    "INPUT input4 type unbalance",
    "INPUT input2 mute",
    "INPUT input5 gain-3",
    "OADJ output1 delay12.5",
    "OADJ output2 hpbf freq150 slope18",
    "OADJ output3 lpbf freq9000 slope24",
    "OADJ output1 eq band2 amp-6 enable",
    "OADJ output4 eq band5 amp4 freq8000 Q3 enable",
    "OADJ output2 atte-12",
    "OADJ output3 atte mute",
    "MIXER O1 I3 gain-9 unmute",
    "MIXER O2 I2 mute",
    "MixerMute O5 I6 0",
    "DUCKING input5 enable depth-30 threshold-40 attack50 release500",
    "OUTPUT3 -15",
    "OUTPUT5 mute",
    "OUTPUT1 -30",
]
# A microphone on input 1 with its phantom supply, which only a page stores.
STORED_BY_A_PAGE = {"chin1": {"analogtype": "microphone", "phantom_power": "on"}}


def store_a_state_far_from_the_factorys():
    with local_client() as client:
        for line in STORED_BY_COMMANDS:
            client.send(line.encode() + b"\r\n")
        # Every line has been carried out once the empty line is answered.
        client.send(b"\n")
        client.read_until(b"unknown command\r\n", timeout=30)
    page = Page()
    page.login()
    page.send_json({"type": "input_settings", "direction": "put", "token": page.token,
                    "num": 1, **STORED_BY_A_PAGE})
    page.until_num(1)
    page.close()


def opens_read(chip, event, opener=False):
    """Whether the write is the address write (or, with opener, the opening write) of a read."""
    if event["op"] != "write":
        return False
    if opener:
        start, length = OPENER.get(chip, (None, None))
        return start is not None and event["len"] == length and event["data"].startswith(start)
    return event["len"] == ADDRESS_LENGTH.get(chip, 1)


def without_reads(chip, events):
    """The chip's events with every read left out, and the writes that opened it; the last
    writes too when they open a read still under way as the log was taken (the ducking pass's
    and the monitoring loop's reads go on after the power-on)."""
    kept = []
    for event in events + [{"op": "read"}]:
        if event["op"] != "read":
            kept.append(event)
            continue
        if kept and opens_read(chip, kept[-1]):
            kept.pop()
        if kept and opens_read(chip, kept[-1], opener=True):
            kept.pop()
    return kept


def shown(event):
    """One write: its bytes in hex (the first 64 of a longer one, with its length), and "nak"
    when no chip answered."""
    data = event["data"]
    text = f"{event['op']} {data}"
    if event["len"] > len(data) // 2:
        text = f"{event['op']} len={event['len']} {data}..."
    return text if event.get("ack", True) else text + " nak"


def sections(events):
    """The fixture's text: per chip its writes in order, then the board's own events."""
    per_chip = {name: [] for name in CHIPS.values()}
    board_events = []
    for event in events:
        if event["bus"] == "gpio":
            board_events.append(f"gpio {event['pin']}={event['level']}")
        elif event["bus"] == "script":
            board_events.append(f"script {event['text']}")
        elif event["bus"] in ("exirq_sw0", "power"):
            board_events.append(f"{event['bus']} {event['op']} {event['data']}")
        elif event["op"] != "request":
            chip = CHIPS[(event["bus"], event.get("addr"))]
            per_chip[chip].append(event)
    lines = []
    for chip, chip_events in per_chip.items():
        lines.append(f"== {chip}")
        lines += [shown(event) for event in without_reads(chip, chip_events)]
    lines.append("== board")
    return "\n".join(lines + board_events) + "\n"


def section_lengths(text):
    """How many lines each section of the text holds, by its header."""
    lengths = {}
    for line in text.splitlines():
        if line.startswith("== "):
            header = line
            lengths[header] = 0
        else:
            lengths[header] += 1
    return lengths


def writes_until_drawn(chips, mark, golden):
    """The sections of what was written since the mark, once the LED driver's thread has drawn
    what the power-on's end asked of it: it draws on its own clock, and may do so after the
    answer. With a golden text, until each section is as long as the golden's (or the deadline
    passed); without, until three looks a tenth of a second apart see no further write."""
    events = []
    since = mark
    seen, unchanged = None, 0
    deadline = time.monotonic() + scaled(10)
    while time.monotonic() < deadline:
        events += chips.events(since)
        since = events[-1]["seq"] if events else since
        text = sections(events)
        if golden is not None:
            lengths, wanted = section_lengths(text), section_lengths(golden)
            if all(lengths.get(header, 0) >= n for header, n in wanted.items()):
                return text
        else:
            unchanged = unchanged + 1 if text == seen else 0
            if unchanged == 3:
                return text
            seen = text
        time.sleep(0.1)
    return sections(events)


def test_a_power_on_writes_the_stored_state_as_today(board, monkeypatch):
    start_in_network_standby(board, monkeypatch)
    store_a_state_far_from_the_factorys()
    golden = None
    if not REWRITE:
        with open(os.path.join(FIXTURES, FIXTURE), encoding="utf-8") as f:
            golden = "".join(line for line in f if not line.startswith("#"))
    with AmpBoard() as chips, local_client() as client:
        mark = chips.mark()
        # The answer comes once the power-on has run to its end.
        assert client.ask(b"PWON\r\n", timeout=60) == b"Pwr on\r\n"
        seen = writes_until_drawn(chips, mark, golden)
    if REWRITE:
        os.makedirs(REWRITTEN, exist_ok=True)
        with open(os.path.join(REWRITTEN, FIXTURE), "w", encoding="utf-8") as f:
            f.write("".join(f"# {line}\n".replace("# \n", "#\n")
                            for line in __doc__.splitlines()) + seen)
        return
    assert seen == golden, "".join(difflib.unified_diff(
        golden.splitlines(True), seen.splitlines(True), "golden", "this run", n=2))
