"""What a page's put of each settings group sends on every wire, byte for byte and in order: the
lines the text connections and the serial port are told, the answer the pages get and the pushes
that follow it; a value refused or left unchanged, and broadcast mode off, as they are announced
(or not) today. The unit stands in network standby, so that nothing runs on its own; the golden
transcripts are fixtures/wire/web_to_text.txt (wiretranscript.py tells how they are read and
rewritten)."""
import pytest

from wiretranscript import Golden, attached, put, run_table, typed


@pytest.fixture
def wire(board, monkeypatch):
    with attached(board, monkeypatch) as endpoints:
        yield endpoints


def reconnect_telnet(wire):
    wire.reconnect_telnet()


MIXER = [
    put("mixer-gain", "mixer_settings", {"chout2": {"chin3": {"gain": "-12"}}}),
    # Whole dB as the page shows them: below 1 dB is no change.
    put("mixer-gain-below-1-dB", "mixer_settings", {"chout2": {"chin3": {"gain": "-12.4"}}}),
    put("mixer-gain-refused", "mixer_settings",
        {"chout1": {"chin1": {"gain": "11"}, "chin3": {"gain": "nan"}}}),
    put("mixer-mute", "mixer_settings",
        {"chout1": {"chin2": {"mute": "0"}, "chin4": {"mute": "0"}}}),
    put("mixer-mute-refused", "mixer_settings", {"chout1": {"chin1": {"mute": "2"}}}),
]

# The port is opened anew right after the lines are written, and the reopening flushes what the
# serial peer has not read yet: which of the lines reach it depends on timing.
SERIAL = [
    put(case_id, "serial_port_settings", members, unsettled=("serial",))
    for case_id, members in [
        ("serial-parity", {"parity": "Odd"}),
        # The value stored is the value put: announced although nothing changed.
        ("serial-parity-unchanged", {"parity": "Odd"}),
        ("serial-several", {"stopbits": "2", "parity": "Even", "baudrate": "9600"}),
        ("serial-refused", {"baudrate": "300", "databits": "7"}),
        ("serial-back", {"baudrate": "115200", "parity": "None", "stopbits": "1"}),
    ]
]

OUTPUT = [
    put("output-delay", "output_settings", {"output0": {"delay": "5"}}),
    put("output-delay-refused", "output_settings", {"output0": {"delay": "31"}}),
    put("output-filters", "output_settings",
        {"output1": {"hpbf": {"enable": "enable", "freq": "200", "slope": "18"},
                     "lpbf": {"enable": "enable", "freq": "8000", "slope": "12"}}}),
    put("output-high-pass-reset", "output_settings", {"output1": {"hpbf": {"reset": "true"}}}),
    put("output-low-pass-reset", "output_settings", {"output1": {"lpbf": {"reset": "true"}}}),
    put("output-filters-refused", "output_settings",
        {"output4": {"hpbf": {"enable": "yes", "freq": "5"}, "lpbf": {"slope": "7"}}}),
    put("output-eq-band", "output_settings",
        {"output0": {"eq": {"band2": {"enable": "enable", "freq": "1000", "qratio": "2",
                                      "gain": "3"}}}}),
    put("output-eq-refused", "output_settings", {"output0": {"eq": {"band0": {"qratio": "99"}}}}),
    put("output-eq-reset", "output_settings", {"output0": {"eq": {"reset": "true"}}}),
    put("output-attenuator", "output_settings", {"output0": {"atte": {"level": "-10"}}}),
    # The attenuator's mute has no line.
    put("output-attenuator-mute", "output_settings", {"output2": {"atte": {"mute": "mute"}}}),
]

INPUT = [
    put("input-mode", "input_settings", {"chin1": {"mode": "mono"}}),
    # Announced although unchanged.
    put("input-mode-unchanged", "input_settings", {"chin1": {"mode": "mono"}}),
    put("input-gain-stereo-pair", "input_settings", {"chin3": {"gain": "-20"}}),
    put("input-gain-unchanged", "input_settings", {"chin3": {"gain": "-20"}}),
    put("input-mute-stereo-pair", "input_settings", {"chin3": {"mute": "on"}}),
    put("input-type-and-phantom", "input_settings",
        {"chin1": {"analogtype": "microphone", "phantom_power": "on"}}),
    # A microphone that becomes a line input loses its phantom supply.
    put("input-type-line", "input_settings", {"chin1": {"analogtype": "balance"}}),
    put("input-refused", "input_settings",
        {"chin5": {"phantom_power": "on", "analogtype": "guitar"}, "chin6": {"gain": "11"}}),
    put("input-mode-back", "input_settings", {"chin1": {"mode": "stereo"}}),
]

OTHER_OUTPUT = [
    put("other-output-mute", "other_output_settings", {"chout3": {"mute": "on"}}),
    put("other-output-gain", "other_output_settings", {"chout2": {"gain": "-30"}}),
    # With a mute in the same put the gain has no line.
    put("other-output-gain-and-mute", "other_output_settings",
        {"chout1": {"gain": "-20", "mute": "off"}}),
    # A new pairing: the mute and gain reach the channel alone, and no mute line goes out.
    put("other-output-new-pairing", "other_output_settings",
        {"chout5": {"mode": "mono", "mute": "on", "gain": "-10"}}),
    put("other-output-refused", "other_output_settings", {"chout6": {"gain": "-200"}}),
]

DUCKING = [
    put("ducking-depth-stereo-pair", "ducking_settings", {"input1": {"depth": "-15"}}),
    put("ducking-fields", "ducking_settings",
        {"input3": {"enable": "enable", "threshold": "-40", "attack_time": "50",
                    "release_time": "900"}}),
    put("ducking-refused", "ducking_settings",
        {"input1": {"depth": "15"}, "input5": {"enable": "on", "depth": "90"}}),
    put("ducking-disable", "ducking_settings", {"input3": {"enable": "disable"}}),
]

SYSTEM = [
    put("system-blink-on", "system_settings", {"blink": "enabled"}),
    put("system-blink-off", "system_settings", {"blink": "disabled"}),
    # A put of the value already stored is announced.
    put("system-blink-off-unchanged", "system_settings", {"blink": "disabled"}),
    put("system-standby-times", "system_settings",
        {"network_standby_time": "20", "low_power_standby_time": "40"}),
    put("system-standby-time-refused", "system_settings", {"network_standby_time": "abc"}),
    put("system-trigger-operations", "system_settings",
        {"trigger_operation": "network_standby"}),
    put("system-trigger-operation-low-power", "system_settings",
        {"trigger_operation": "low_power_standby"}),
    put("system-trigger-operation-mute", "system_settings", {"trigger_operation": "mute"}),
    put("system-trigger-mode-nc", "system_settings", {"trigger_mode": "NC"}),
    put("system-trigger-mode-no", "system_settings", {"trigger_mode": "no"}),
    put("system-trigger-on", "system_settings", {"trigger": "on"}),
    put("system-trigger-off", "system_settings", {"trigger": "off"}),
    put("system-trigger-off-unchanged", "system_settings", {"trigger": "off"}),
    put("system-ssh-off", "system_settings", {"ssh": "disabled"}),
    put("system-ssh-on", "system_settings", {"ssh": "enabled"}),
    put("system-refused", "system_settings",
        {"trigger": "maybe", "telnet": "bogus", "ssh": "on", "blink": "yes",
         "trigger_operation": "eco"}),
    put("system-clip-hold", "system_settings", {"clip_hold": 20}),
    put("system-clip-hold-unchanged", "system_settings", {"clip_hold": 20}),
    put("system-clip-hold-refused", "system_settings", {"clip_hold": 61}),
    put("system-clip-hold-text", "system_settings", {"clip_hold": "30"}),
    put("system-volume", "system_settings", {"volume": "30"}),
    # A new address mode closes the telnet port's connections (the listener stays).
    put("system-dhcp", "system_settings", {"ipmode": "dhcp"}, closed=("telnet",)),
    put("system-static", "system_settings",
        {"ipmode": "static", "static_ip": "10.0.0.6", "static_netmask": "255.255.0.0",
         "static_gateway": "10.0.0.1", "static_dnsserver": "10.0.0.2"}, closed=("telnet",)),
    put("system-static-refused", "system_settings",
        {"ipmode": "static", "static_ip": "10.0.0.256"}),
    put("system-dhcp-again", "system_settings", {"ipmode": "dhcp"}, closed=("telnet",)),
    # The telnet port closes its connections; switched on again, it takes new ones.
    put("system-telnet-off", "system_settings", {"telnet": "disabled"}, closed=("telnet",),
        reopen=False),
    put("system-telnet-on", "system_settings", {"telnet": "enabled"}, then=reconnect_telnet),
]

# Broadcast mode off: a page's change tells the text connections nothing, a typed one is
# answered to its asker alone and pushed to no page.
BROADCAST_OFF = [
    typed("broadcast-off", "Broadcast off"),
    put("broadcast-off-mixer-gain", "mixer_settings", {"chout3": {"chin1": {"gain": "-6"}}}),
    put("broadcast-off-clip-hold", "system_settings", {"clip_hold": 15}),
    put("broadcast-off-other-output-gain", "other_output_settings", {"chout4": {"gain": "-8"}}),
    typed("broadcast-off-typed-clip-hold", "ClipHold 25"),
    typed("broadcast-on", "Broadcast on"),
]


def test_each_put_announces_as_today(board, wire):
    golden = Golden("web_to_text", __doc__)
    run_table(board, wire, golden,
              MIXER + SERIAL + OUTPUT + INPUT + OTHER_OUTPUT + DUCKING + SYSTEM + BROADCAST_OFF)
