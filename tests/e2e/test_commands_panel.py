"""The system commands on ampcontrold over the telnet port, and broadcast mode: switched off on
one connection it silences the others and the switch outlives a restart."""
from settingsstore import rows
from textclient import local_client, telnet_client


def test_every_state_query_answers_on_the_telnet_port(board):
    board.start(powered=True)
    queries = [
        # Powered on at start.
        (b"PWSTA", b"Pwr on\r\n"),
        (b"Version", b"Version V1_0.0.9\r\n"),
        (b"Type", b"Model WJ-ZEPH-B7732\r\n"),
        (b"StbyMode sta", b"StbyMode net\r\n"),
        (b"Trigger sta", b"Trigger off\r\n"),
        (b"TriggerMode sta", b"TriggerMode no\r\n"),
        (b"TriggerOperation sta", b"TriggerOperation network_standby\r\n"),
        (b"IPDHCP sta", b"IPDHCP 1\r\n"),
        (b"IPPort sta", b"IPPort 23\r\n"),
        (b"SSH sta", b"SSH 1\r\n"),
        (b"Telnet sta", b"Telnet 1\r\n"),
        (b"ConnectStatus 1", b'DanteConnect 1 ""\r\n'),
        (b"DanteInserted sta", b"DanteInserted 0\r\n"),
        (b"Blink sta", b"Blink off\r\n"),
        (b"Broadcast sta", b"Broadcast on\r\n"),
        (b"ClipHold sta", b"ClipHold 10\r\n"),
    ]
    with telnet_client() as client:
        for line, answer in queries:
            assert client.ask(line + b"\r\n") == answer, line
        client.send(b"IPCFG\r\n")
        assert client.read_until(b"HTTP 80\r\n").startswith(b"MacAddr 00:1c:c2:10:20:30\r\n")


def test_broadcast_off_silences_the_others_and_outlives_a_restart(board):
    board.start()
    with telnet_client() as telnet, local_client() as local:
        assert local.ask(b"Broadcast off\r\n") == b"Broadcast off\r\n"
        assert telnet.ask(b"Blink on\r\n") == b"Blink on\r\n"
        assert local.silent()
        assert telnet.ask(b"Broadcast  on\r\n") == b"Broadcast on\r\n"
        assert local.ask(b"Blink off\r\n") == b"Blink off\r\n"
        assert telnet.line() == b"Blink off\r\n"
        assert local.ask(b"Broadcast off\r\n") == b"Broadcast off\r\n"
    # The trace line of each Broadcast, its argument as typed.
    assert board.output().count(b"ApiBroadcastSet:  off\n") == 2
    assert b"ApiBroadcastSet:   on\n" in board.output()
    assert {r["key"]: r["value"] for r in rows("config_settings")}["broadcast_enable"] == "0"

    board.stop()
    board.start()
    with local_client() as first, local_client() as second:
        assert first.ask(b"Broadcast sta\r\n") == b"Broadcast off\r\n"
        assert first.ask(b"Blink on\r\n") == b"Blink on\r\n"
        assert second.silent()
