"""What each typed command sends on every wire, byte for byte and in order: its replies to the
connection it was typed on, the lines the other connections and the serial port are told, and
the settings groups pushed to the logged-in pages (after a query and a refusal too, where that
is what happens today); typed on the telnet port and the serial port as well, with broadcast mode
off, and with no web user logged in. The unit stands in network standby, so that nothing runs
on its own; the golden transcripts are fixtures/wire/text_to_web.txt (wiretranscript.py tells
how they are read and rewritten)."""
import pytest

from wiretranscript import Golden, attached, event, run_table, typed


@pytest.fixture
def wire(board, monkeypatch):
    with attached(board, monkeypatch) as endpoints:
        yield endpoints


def typed_each(*lines):
    """One case per line, typed on 127.0.0.1:1883; the case's id is given with its line."""
    return [typed(case_id, line) for case_id, line in lines]


def log_out_both(wire):
    wire.logout("page1")
    wire.logout("page2")


def log_in_both(wire):
    wire.login("page1")
    wire.login("page2")


# The port is opened anew a moment after the lines are written, and the reopening flushes what
# the serial peer has not read yet: on a busy machine the lines may not reach it.
SERIAL = [
    typed("serc-set", "SERC [9600,8,N,1]", unsettled=("serial",)),
    typed("serc-status", "SERC [sta]"),
    typed("serc-refused", "SERC [300,8,N,1]"),
    typed("serc-back", "SERC [115200,8,N,1]", unsettled=("serial",)),
]

OUTPUT = typed_each(
    ("output-volume", "OUTPUT3 -20"),
    ("output-volume-step-up", "OUTPUT3 +"),
    ("output-mute", "OUTPUT3 mute"),
    ("output-unmute", "OUTPUT3 unmute"),
    ("output-not-a-number", "OUTPUT1 abc"),
    ("output-refused", "OUTPUT9 x"),
    ("output-status", "OUTPUT1 sta"),
)

# OADJ pushes after every line that names an output in range, refused or not.
OADJ = typed_each(
    ("oadj-delay", "OADJ output1 delay2.5"),
    ("oadj-delay-refused", "OADJ output1 delay31"),
    ("oadj-high-pass", "OADJ output1 hpbf freq200 slope12"),
    ("oadj-high-pass-disable", "OADJ output1 hpbf disable"),
    ("oadj-low-pass-reset", "OADJ output2 lpbf reset"),
    ("oadj-high-pass-reset", "OADJ output2 hpbf reset"),
    ("oadj-eq-band", "OADJ output1 eq band2 amp-6 enable"),
    ("oadj-eq-band-refused", "OADJ output1 eq band6 amp-6"),
    ("oadj-eq-reset", "OADJ output1 eq reset"),
    ("oadj-attenuator", "OADJ output1 atte-20"),
    ("oadj-attenuator-mute", "OADJ output1 atte mute"),
    ("oadj-no-sub-command", "OADJ output1"),
    ("oadj-output-out-of-range", "OADJ output7 delay1"),
    ("oadj-status", "OADJ stat"),
)

PANEL = typed_each(
    ("blink-on", "Blink on"),
    ("blink-status", "Blink sta"),
    ("blink-off", "Blink off"),
    ("blink-refused", "Blink maybe"),
    ("clip-hold", "ClipHold 20"),
    ("clip-hold-status", "ClipHold sta"),
    ("clip-hold-refused", "ClipHold 99"),
)

DUCKING = typed_each(
    ("ducking-fields", "DUCKING input1 enable depth-10"),
    ("ducking-attack", "DUCKING input3 attack10"),
    ("ducking-refused", "DUCKING input1 depth-70"),
    ("ducking-status", "DUCKING input1 sta"),
    ("ducking-default", "DUCKING def"),
)

# INPUT pushes once after every line that names an input in range, and once more when the
# mode, the gain or (of a stereo pair) the type changed.
INPUT = typed_each(
    ("input-gain-stereo-pair", "INPUT input2 gain-20"),
    ("input-gain-refused", "INPUT input1 gain11"),
    ("input-mode", "INPUT input3 mode mono"),
    ("input-type", "INPUT input3 type microphone"),
    ("input-type-stereo-pair", "INPUT input1 type unbalance"),
    ("input-type-refused", "INPUT input3 type foo"),
    ("input-phantom", "INPUT input2 phantom on"),
    ("input-mute", "INPUT input3 mute"),
    ("input-number-refused", "INPUT input9 gain-5"),
    ("input-status", "INPUT sta"),
    ("input-mute-command", "InputMute 1 1"),
    ("input-mute-command-refused", "InputMute 1 2"),
    ("input-mode-back", "INPUT input3 mode stereo"),
)

# The standby and trigger commands push after every line, queries and refusals included (those
# that post a power request are the device table's). The trigger's operation stays "mute" while
# its mode or switch changes: no power request follows.
POLICY = typed_each(
    ("standby-mode-status", "StbyMode sta"),
    ("standby-mode-refused", "StbyMode maybe"),
    ("standby-mode-net", "StbyMode Net"),
    ("no-signal-set-refused", "NoSignalSet Network maybe"),
    ("no-signal-set-no-kind", "NoSignalSet"),
    ("no-signal-time", "NoSignalTime Network 20"),
    ("no-signal-time-low-power", "NoSignalTime Lowpower 45"),
    ("no-signal-time-zero", "NoSignalTime Network 0"),
    ("no-signal-time-refused", "NoSignalTime Network abc"),
    ("trigger-operation-net", "TriggerOperation net"),
    ("trigger-operation-eco", "TriggerOperation eco"),
    ("trigger-operation-status", "TriggerOperation sta"),
    ("trigger-operation-refused", "TriggerOperation foo"),
    ("trigger-operation-mute", "TriggerOperation mute"),
    ("trigger-mode-nc", "TriggerMode nc"),
    ("trigger-mode-status", "TriggerMode sta"),
    ("trigger-mode-no", "TriggerMode no"),
    ("trigger-on", "Trigger on"),
    ("trigger-status", "Trigger sta"),
    ("trigger-refused", "Trigger maybe"),
    ("trigger-off", "Trigger off"),
)

MIXER = typed_each(
    ("mixer-gain-and-unmute", "MIXER O1 I2 gain-3 unmute"),
    ("mixer-gain-refused", "MIXER O1 I2 gain12"),
    ("mixer-mute-gain-not-a-number", "MIXER O1 I2 gainnan mute"),
    ("mixer-mute-command", "MixerMute O6 I5 1"),
    ("mixer-status", "MIXER O1 I2 sta"),
    ("mixer-default", "MIXER def"),
)

NETWORK = typed_each(
    ("ssh-off", "SSH off"),
    ("ssh-status", "SSH sta"),
    ("ssh-on", "SSH on"),
    ("telnet-status", "Telnet sta"),
    ("telnet-on", "Telnet on"),
) + [
    # The telnet port closes its connections; switched on again, it takes new ones.
    typed("telnet-off", "Telnet off", closed=("telnet",), reopen=False),
    typed("telnet-on-again", "Telnet on", then=lambda wire: wire.reconnect_telnet()),
]

# Typed elsewhere: the connection it was typed on gets the reply alone, the others the line.
ORIGINS = [
    typed("typed-on-telnet", "MIXER O2 I3 gain-12", endpoint="telnet"),
    typed("typed-on-serial", "Blink on", endpoint="serial", replies=1),
    typed("typed-on-serial-clip-hold", "ClipHold 12", endpoint="serial", replies=1),
]

# Broadcast mode off: the asker alone is answered and no page is pushed to.
BROADCAST_OFF = typed_each(
    ("broadcast-off", "Broadcast off"),
    ("broadcast-off-clip-hold", "ClipHold 15"),
    ("broadcast-off-input-mute", "InputMute 1 0"),
    ("broadcast-off-blink", "Blink off"),
    ("broadcast-status", "Broadcast sta"),
    ("broadcast-on", "Broadcast on"),
)

# No web user logged in: the text connections are told as before, no page is pushed to.
NOBODY_LOGGED_IN = [
    event("pages-log-out", "page1 and page2 log out", log_out_both),
    typed("nobody-logged-in-clip-hold", "ClipHold 30"),
    typed("nobody-logged-in-input-mute", "InputMute 3 0"),
    event("pages-log-in", "page1 and page2 log in", log_in_both),
]


def test_each_command_announces_and_pushes_as_today(board, wire):
    golden = Golden("text_to_web", __doc__)
    run_table(board, wire, golden, SERIAL + OUTPUT + OADJ + PANEL + DUCKING + INPUT + POLICY + MIXER
              + NETWORK + ORIGINS + BROADCAST_OFF + NOBODY_LOGGED_IN)
