"""Client of the chip simulator's control socket (ampboard, started by every board).

One JSON object a line each way: {"verb": NAME, ...} answered by {"ok": true, ...} or
{"ok": false, "error": TEXT}; AmpBoard().call("help") lists the verbs. Chips: "dsp" (i2c-0,
0x72), "adc1" (0x94) and "adc2" (0x96) on i2c-0, "volume" (i2c-gpio-no-adap, 0x80), "codec"
(cs49xxx_spi), "leds" (i2c-1, 0x68, answering while its enable line GPIO 174 is high). Bus
events are numbered; mark() is the newest number, and events(since) what came after it. The
board's own events are numbered among them: a GPIO line's new level (bus "gpio": "pin",
"level"), a verb of the board power script (bus "script": "text"), a command of the wake-up
device (bus "exirq_sw0": "data", source and enable) and the board's suspend and resume (bus
"power", op "suspend" or "resume").

Suspend to RAM ("echo mem > /sys/power/state") blocks until an edge on an armed wake-up source
(wake: 1 and 2 the audio detectors, 3 the trigger input) wakes the board; wakeup() tells what is
armed and how often the board suspended and resumed."""
import json
import socket

CONTROL_SOCKET = "/dev/board/ampboard"


class AmpBoardError(Exception):
    pass


class AmpBoard:
    def __init__(self, path=CONTROL_SOCKET):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.connect(path)
        self._file = self._socket.makefile("rwb")

    def close(self):
        self._file.close()
        self._socket.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def call(self, verb, **arguments):
        self._file.write(json.dumps({"verb": verb, **arguments}).encode() + b"\n")
        self._file.flush()
        line = self._file.readline()
        if not line:
            raise AmpBoardError("the chip simulator closed the connection")
        answer = json.loads(line)
        if not answer.pop("ok"):
            raise AmpBoardError(answer["error"])
        return answer

    def reset(self):
        self.call("reset")

    def chips(self):
        """Name -> state: "powered", "answers" and what the chip shows of itself."""
        return {chip["name"]: chip for chip in self.call("chips")["chips"]}

    def power(self, chip, on):
        self.call("power", chip=chip, on=on)

    def gpiopreset(self, action):
        self.call("gpiopreset", action=action)

    def registers(self, chip, start, count=1):
        return self.call("regs", chip=chip, start=start, count=count)["values"]

    def dsp_param(self, address):
        return self.call("dsp.param", addr=address)["value"]

    def set_dsp_param(self, address, value):
        """Sets one data word, as the running design sets its signal levels."""
        self.call("dsp.set", addr=address, value=value)

    def dsp_memory(self, address, count):
        """count words from the absolute address, as bytes (high byte first)."""
        words = bytearray()
        while count > 0:
            part = min(count, 16384)
            words += bytes.fromhex(self.call("dsp.memory", addr=address, count=part)["hex"])
            address += part
            count -= part
        return bytes(words)

    def safeloads(self, since=0):
        return self.call("dsp.safeloads", since=since)["commits"]

    def mark(self):
        return self.call("mark")["mark"]

    def events(self, since=0, bus=None):
        """Every bus event after the mark, oldest first; raises when some were lost."""
        found = []
        while True:
            arguments = {"since": since, "max": 5000}
            if bus:
                arguments["bus"] = bus
            answer = self.call("log", **arguments)
            if answer["lost"]:
                raise AmpBoardError(f"{answer['lost']} bus events after {since} were lost")
            found += answer["events"]
            since = answer["next"]
            if not answer["more"]:
                return found

    def set_clip(self, chip, flags):
        self.call("adc.clip", chip=chip, flags=flags)

    def wakeup(self):
        """{"armed": [source 1, 2, 3], "suspended", "suspends", "resumes"}."""
        return self.call("wakeup")

    def wake(self, source):
        """An edge on wake-up source 1, 2 or 3: whether it woke the board."""
        return self.call("wake", source=source)["woke"]

    def gpio(self, pin):
        return self.call("gpio.get", pin=pin)["level"]

    def hold_gpio(self, pin, level):
        """Holds an input line's level for getgpiovalue.sh (the amplifier's ready lines)."""
        self.call("gpio.hold", pin=pin, level=level)

    def set_input_clip(self, number, clip):
        """Analogue input 1 to 4 clipping or not (its ADC's register 0x61 shows 0x10)."""
        self.call("input.clip", input=number, clip=clip)

    def panel(self):
        """The front panel as drawn: "mute", "inputs" (six {"colour", "brightness"}), "bar"
        (ten segments), "bar_after", "power" ("power-on", "standby", "off", "both") and
        "power_lines"; a brightness is 0 (dark) to 255."""
        return self.call("panel")["panel"]

    def panel_updates(self, since):
        """Every update write of the LED driver after the mark: {"seq", "us" (the simulator's
        steady clock), "panel" (the LEDs as that write showed them)}, oldest first."""
        return self.call("panel", since=since)["updates"]
