"""The web settings groups' puts through a real websocket client on port 3000, per group a table
of puts with the reply, the stored values, the lines on a text connection and the reply that
reaches a second logged-in page."""
import asyncio
import json

import pytest

from settingsstore import texts
from test_web_groups import (answer, daemon_held_off, lines_before_marker,  # noqa: F401
                             request)  # (daemon_held_off: a fixture)
from textclient import local_client
from webclient import login, page


def values(reply, *path):
    for key in path:
        reply = reply[key]
    return reply


# Per group, in order on one board: (put members, the text lines, {reply path: value},
# {SQL: rows}). A refused value leaves the reply, the database and the text connections as they
# were.
PUTS = {
    "serial_port_settings": [
        ({"parity": "Odd"}, ["SerialParity O"], {("parity",): "Odd"},
         {"SELECT parity FROM serial_port_setting": [("O",)]}),
        ({"parity": "mark", "stopbits": "2"}, ["SerialParity N", "SerialStop 2"],
         {("parity",): "None", ("stopbits",): "2"},
         {"SELECT parity, stopbits FROM serial_port_setting": [("N", "2")]}),
        ({"baudrate": "300", "databits": "7"}, [], {("baudrate",): "115200", ("databits",): "8"},
         {"SELECT baudrate, databits FROM serial_port_setting": [("115200", "8")]}),
        ({"baudrate": "9600"}, ["SerialBaud 9600"], {("baudrate",): "9600"},
         {"SELECT baudrate FROM serial_port_setting": [("9600",)]}),
    ],
    "ducking_settings": [
        # Inputs 1 and 2 are a stereo pair: the depth's sign is dropped, both inputs take it.
        ({"input1": {"depth": "-15"}}, ["DuckingDepth 1 15", "DuckingDepth 2 15"],
         {("input1", "depth"): "-15", ("input2", "depth"): "-15"},
         {"SELECT depth FROM duckingsetting WHERE id < 2": [("15",), ("15",)]}),
        ({"input3": {"enable": "enable", "threshold": "-40", "attack_time": "50"}},
         ["DuckingEnabled 3 1", "DuckingEnabled 4 1", "DuckingThreshold 3 -40",
          "DuckingThreshold 4 -40", "DuckingAttack 3 50", "DuckingAttack 4 50"],
         {("input3", "enable"): "enable", ("input4", "threshold"): "-40"},
         {"SELECT enabled, threshold, attack_time FROM duckingsetting WHERE id = 3":
          [("enable", "-40", "50")]}),
        # Unchanged, not a word, out of range: nothing.
        ({"input1": {"depth": "15"}, "input5": {"enable": "on", "depth": "90"}}, [],
         {("input5", "enable"): "disable", ("input5", "depth"): "-20"},
         {"SELECT enabled, depth FROM duckingsetting WHERE id = 4": [("disable", "20")]}),
    ],
    "mixer_settings": [
        ({"chout2": {"chin3": {"gain": "-12"}}}, ["MixerGain O2 I3 -12"],
         {("mixer_settings", "chout2", "chin3", "gain"): "-12"},
         {"SELECT gain_in3 FROM mixersetting WHERE id = 1": [("-12.000000",)]}),
        # Whole dB: -12.4 is no change.
        ({"chout2": {"chin3": {"gain": "-12.4"}}, "chout1": {"chin2": {"mute": "0"}}},
         ["MixerMute O1 I2 0"], {("mixer_settings", "chout1", "chin2", "mute"): "0"},
         {"SELECT mute_in2 FROM mixersetting WHERE id = 0": [("0",)]}),
        # Outside -60..10 dB, not a number, a mute other than 0 and 1: refused.
        ({"chout1": {"chin1": {"gain": "11", "mute": "2"}, "chin3": {"gain": "nan"},
                     "chin4": {"gain": "-61"}, "chin5": {"gain": "1e30"}}}, [],
         {("mixer_settings", "chout1", "chin1", "gain"): "0",
          ("mixer_settings", "chout1", "chin1", "mute"): "0",
          ("mixer_settings", "chout1", "chin4", "gain"): "0"},
         {"SELECT gain_in1, mute_in1, gain_in3 FROM mixersetting WHERE id = 0":
          [("0", "0", "0")]}),
    ],
    "other_output_settings": [
        # A gain alone leaves the mute alone; the stereo pair 1-2 takes it.
        ({"chout2": {"gain": "-30"}}, ["OutputGain 1 -30", "OutputGain 2 -30"],
         {("gain", "ch0"): "-30", ("gain", "ch1"): "-30", ("mute", "ch1"): "off"},
         {"SELECT output_gain FROM otheroutputsetting WHERE id < 2":
          [("-30.000000",), ("-30.000000",)]}),
        # A mute alone leaves the gain alone.
        ({"chout3": {"mute": "on"}}, ["OutputMute 3 1", "OutputMute 4 1"],
         {("mute", "ch2"): "on", ("mute", "ch3"): "on", ("gain", "ch2"): "0"},
         {"SELECT atte_mute FROM oadjsetting WHERE id IN (2, 3)": [("mute",), ("mute",)]}),
        # A new pairing: the mute and gain reach the channel alone, and no mute line goes out.
        ({"chout5": {"mode": "mono", "mute": "on", "gain": "-10"}}, [],
         {("mode", "g2"): "mono", ("mute", "ch4"): "on", ("mute", "ch5"): "off",
          ("gain", "ch4"): "-10", ("gain", "ch5"): "0"},
         {"SELECT output_mode FROM otheroutputsetting WHERE id IN (4, 5)":
          [("mono",), ("mono",)]}),
        ({"chout6": {"gain": "-200"}}, [], {("gain", "ch5"): "0"}, {}),
    ],
    "output_settings": [
        ({"output0": {"delay": "5", "eq": {"reset": "false", "band2": {"gain": "3"}},
                      "atte": {"level": "-10"}}},
         ["OutDelay 1 5", "OutEQAmp 1 3 3", "OutAttenuator 1 -10"],
         {("output0", "delay"): "5", ("output0", "eq", "band2", "gain"): "3",
          ("output0", "atte", "level"): "-10.000000"},
         {"SELECT delay, atte_level FROM oadjsetting WHERE id = 0": [("5.000000", "-10.000000")],
          "SELECT gain FROM eqinfosetting WHERE id = 2": [("3",)]}),
        ({"output1": {"hpbf": {"reset": "true", "freq": "200"},
                      "lpbf": {"enable": "enable", "slope": "12"}}},
         ["OutHPBFReset 2 1", "OutLPBFEnable 2 1", "OutLPBFSlope 2 12"],
         {("output1", "hpbf", "freq"): "100", ("output1", "lpbf", "enable"): "enable"},
         {"SELECT l_enabled, l_slope FROM oadjsetting WHERE id = 1": [("enable", "12")]}),
        ({"output2": {"atte": {"mute": "mute"}}}, [],
         {("output2", "atte", "mute"): "mute", ("output3", "atte", "mute"): "mute"},
         {"SELECT atte_mute FROM oadjsetting WHERE id IN (2, 3)": [("mute",), ("mute",)]}),
        # Out of range, not a word: refused.
        ({"output4": {"delay": "31", "hpbf": {"enable": "yes", "freq": "5"},
                      "eq": {"band0": {"qratio": "99"}}}}, [],
         {("output4", "delay"): "0", ("output4", "hpbf", "enable"): "disable",
          ("output4", "hpbf", "freq"): "100", ("output4", "eq", "band0", "qratio"): "1"}, {}),
    ],
    "system_settings": [
        ({"blink": "enabled", "trigger": "on", "trigger_mode": "NC",
          "trigger_operation": "mute", "network_standby_time": "20"},
         ["Blink on", "NoSignalTime Network 20", "Trigger on", "TriggerMode nc",
          "TriggerOperation mute"],
         {("blink",): "enabled", ("trigger",): "on", ("trigger_mode",): "nc",
          ("trigger_operation",): "mute", ("network_standby_time",): "20"},
         {"SELECT trigger, trigger_mode, trigger_operation FROM systemsetting":
          [("on", "nc", "mute")],
          "SELECT network_standby_time FROM standby_settings": [("20",)]}),
        # Not words: nothing stored, nothing announced.
        ({"trigger": "maybe", "telnet": "bogus", "ssh": "on", "blink": "yes"}, [],
         {("trigger",): "on", ("telnet",): "enabled", ("ssh",): "enabled", ("blink",): "enabled"},
         {"SELECT enabled FROM telnet_setting": [("enabled",)]}),
        ({"clip_hold": 20, "ssh": "disabled"}, ["SSH 0", "ClipHold 20"],
         {("clip_hold",): 20, ("ssh",): "disabled"},
         {"SELECT enabled FROM ssh_setting": [("disabled",)]}),
        ({"clip_hold": "30"}, [], {("clip_hold",): 20}, {}),
        # An address that would leave the unit unreachable: nothing stored, no script run.
        ({"ipmode": "static", "static_ip": "10.0.0.6", "netmask": "255.0.255.0"}, [],
         {("static_ip",): "192.168.1.254"},
         {"SELECT value FROM config_settings WHERE key = 'static_ip'": [("192.168.1.254",)]}),
        ({"ipmode": "static", "ip": "10.0.0.5", "static_ip": "10.0.0.6",
          "static_netmask": "255.255.0.0", "static_gateway": "10.0.0.1"},
         ["IPDHCP 0", "IPAddr 10.0.0.6", "Netmask 255.255.0.0", "Gateway 10.0.0.1"],
         {("static_ip",): "10.0.0.6", ("static_netmask",): "255.255.0.0"},
         {"SELECT value FROM config_settings WHERE key = 'static_ip'": [("10.0.0.6",)]}),
    ],
    "input_settings": [
        # Inputs 3 and 4 are a stereo pair: a gain reaches both.
        ({"chin3": {"gain": "-20"}}, ["InputGain 3 -20", "InputGain 4 -20"],
         {("gain", "ch2"): "-20", ("gain", "ch3"): "-20"},
         {"SELECT input_gain FROM inputsetting WHERE id IN (2, 3)":
          [("-20.000000",), ("-20.000000",)]}),
        # A gain or a mute is for the pairing its member asks for.
        ({"chin3": {"gain": "-30", "mode": "mono"}}, ["InputMode 3 mono", "InputGain 3 -30"],
         {("gain", "ch2"): "-30", ("gain", "ch3"): "-20", ("mode", "g1"): "mono"},
         {"SELECT input_mode, input_gain FROM inputsetting WHERE id IN (2, 3)":
          [("mono", "-30.000000"), ("mono", "-20.000000")]}),
        ({"chin3": {"mute": "on", "mode": "stereo"}},
         ["InputMode 3 stereo", "InputMute 3 1", "InputMute 4 1"],
         {("mute", "ch2"): "on", ("mute", "ch3"): "on", ("mode", "g1"): "stereo"},
         {"SELECT input_mode, mute FROM inputsetting WHERE id IN (2, 3)":
          [("stereo", "on"), ("stereo", "on")]}),
        ({"chin1": {"mode": "mono"}}, ["InputMode 1 mono"], {("mode", "g0"): "mono"},
         {"SELECT input_mode FROM inputsetting WHERE id IN (0, 1)": [("mono",), ("mono",)]}),
        ({"chin2": {"mute": "on"}}, ["InputMute 2 1"],
         {("mute", "ch1"): "on", ("mute", "ch0"): "off"},
         {"SELECT mute FROM inputsetting WHERE id IN (0, 1)": [("off",), ("on",)]}),
        ({"chin1": {"analogtype": "microphone", "phantom_power": "on"}},
         ["InputType 1 microphone", "InputPhantom 1 1"],
         {("analogtype", "ch0"): "microphone", ("phantom_power", "ch0"): "on",
          ("phantom_power", "ch1"): "off"},
         {"SELECT analog_type, phantom_power FROM inputsetting WHERE id = 0":
          [("microphone", "on")]}),
        # A microphone that becomes a line input loses its phantom supply.
        ({"chin1": {"analogtype": "balance"}}, ["InputType 1 balance", "InputPhantom 1 0"],
         {("analogtype", "ch0"): "balance", ("phantom_power", "ch0"): "off"}, {}),
        # Out of range, not words, no phantom supply on inputs 5 and 6.
        ({"chin5": {"phantom_power": "on", "analogtype": "guitar"}}, [], {}, {}),
        ({"chin6": {"gain": "11"}}, [], {("gain", "ch5"): "0"}, {}),
    ],
}


# The audio groups (test_web_groups_puts_system: the system and serial port groups).
AUDIO_GROUPS = ["input_settings", "other_output_settings", "mixer_settings", "output_settings",
                "ducking_settings"]


@pytest.mark.parametrize("group", AUDIO_GROUPS)
def test_puts_change_store_announce_and_reach_the_other_pages(daemon_held_off, group):
    puts_change_store_announce(group)


def puts_change_store_announce(group):
    """Each put of the group's table: its reply, the same reply on a second logged-in page,
    the values shown, the lines on a text connection and the stored rows."""
    async def run():
        asker, other = await page(), await page()
        token = await login(asker)
        await login(other)
        client = local_client()
        for num, (members, lines, shown_values, stored) in enumerate(PUTS[group], start=10):
            reply = await request(asker, token, group, "put", num, members)
            case = f"{group} put {members}"
            assert await answer(other, num) == reply, case
            state = json.loads(reply)
            assert state["status"] == 200, case
            for path, value in shown_values.items():
                assert values(state, *path) == value, f"{case}: {path}"
            assert lines_before_marker(client) == lines, case
            for sql, rows in stored.items():
                assert texts(sql) == rows, f"{case}: {sql}"
        client.close()
        for ws in (asker, other):
            await ws.close()

    asyncio.run(run())
