"""The power manager's low-power standby on ampcontrold, against the chip simulator's event
record with the program's clock fast: the wake-up sources armed before the board suspends, the
trigger that holds it suspended, and network standby when no source can wake it."""
from ampboard import AmpBoard
from conftest import wait_for
from powerboard import AUDIO1, AUDIO2, TRIGGER, compact, in_order, set_keys
from test_power_manager import (POWER_OFF, fast, log_in_order, power_on, powered,  # noqa: F401
                                settings)  # (fast: a fixture)
from textclient import local_client


# A power-on after a power-off finds the paths muted already.
POWER_ON_AGAIN = ["script poweron", "i2c-0 72", "gpio 258=1", "gpio 267=1"]


def test_low_power_standby_suspends_while_the_trigger_holds_then_powers_on(board, fast):
    settings(board, "UPDATE standby_settings SET audio_signal_detect='disabled'",
             "UPDATE systemsetting SET trigger='on', trigger_operation='low_power_standby'")
    with AmpBoard() as chips, local_client() as client:
        power_on(client)
        # The trigger input asserted: the unit is to stay in low-power standby.
        set_keys(trig_in=0)
        mark = chips.mark()
        assert client.ask(b"STNDBY\r\n") == b"StndBy 1\r\n"
        wait_for(lambda: chips.wakeup()["suspended"], what="the board suspended")
        events = compact(chips.events(mark))
        assert in_order(events, *POWER_OFF, "script poweroff", "gpio 225=0", "wake 3=1",
                        "suspend"), events
        # Suspended it stays: an edge on a source that is not armed does not wake it.
        assert not chips.wake(AUDIO1)
        assert chips.wakeup()["suspended"]

        # Woken while the trigger still holds: the board suspends again.
        assert chips.wake(TRIGGER)
        wait_for(lambda: chips.wakeup()["suspends"] == 2, what="the second suspend")
        assert "still triggered, continue standby" in board.log()
        assert "system recovery" not in board.log()

        set_keys(trig_in=1)
        mark = chips.mark()
        ends = board.log().count("device poweron end...")
        assert chips.wake(TRIGGER)
        wait_for(lambda: board.log_now().count("device poweron end...") > ends, what="the power-on")
        events = compact(chips.events(mark))
        assert in_order(events, "resume", "gpio 225=1", *POWER_ON_AGAIN), events
        assert chips.wakeup()["suspends"] == 2
        assert powered(client)
        assert log_in_order(board, "devie powersleep start...", "power state: powering off -> "
                            "low-power standby", "sleep for complete discharge of the machine",
                            "============== system recovery ==============",
                            "power state: low-power standby -> off",
                            "power state: off -> powering on", "device poweron end...")


def test_low_power_standby_from_off_arms_the_sources_before_it_suspends(board, fast):
    settings(board, "UPDATE standby_settings SET audio_signal_detect='enabled'")
    with AmpBoard() as chips, local_client() as client:
        assert not powered(client)
        assert client.ask(b"STNDBY\r\n") == b"StndBy 1\r\n"
        wait_for(lambda: chips.wakeup()["suspended"], what="the board suspended")
        assert chips.wakeup()["armed"] == [True, True, False]
        assert not chips.wake(TRIGGER)
        assert chips.wake(AUDIO2)
        board.wait_log("device poweron end...")
        assert powered(client)


def test_low_power_standby_with_no_wake_up_source_stays_in_network_standby(board, fast):
    settings(board, "UPDATE standby_settings SET audio_signal_detect='disabled'")
    with AmpBoard() as chips, local_client() as client:
        power_on(client)
        mark = chips.mark()
        assert client.ask(b"STNDBY\r\n") == b"StndBy 1\r\n"
        board.wait_log("no wake-up source is enabled, stay in network standby")
        assert not powered(client)
        events = compact(chips.events(mark))
        assert in_order(events, *POWER_OFF), events
        assert "gpio 225=0" not in events
        assert chips.wakeup()["suspends"] == 0
        # The unit answers and powers on as from network standby.
        power_on(client)
