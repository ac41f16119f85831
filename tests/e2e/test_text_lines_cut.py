"""Lines that cut a connection short on both TCP ports of ampcontrold: the interrupt byte closes
it without handling the line, an endless line is dropped while the daemon serves on, and a peer's
close is logged while the others are served."""
from test_text_lines import client  # noqa: F401 (client: a fixture)
from textclient import UNKNOWN, local_client


def test_interrupt_byte_closes_without_handling_the_line(client, board):
    client.send(b"help\n\x03")
    assert client.closed()
    assert client.pending == b""
    with local_client() as other:
        assert other.ask(b"\n") == UNKNOWN


def test_endless_line_is_dropped_and_the_daemon_serves_on(client, board):
    pwsta = client.ask(b"PWSTA\n")
    with local_client() as other:
        for _ in range(64):
            client.send(b"x" * 4096)
        assert other.ask(b"PWSTA\n") == pwsta
        # The tail of the dropped line goes with it, up to its line feed.
        client.send(b"yyy\n")
        assert client.ask(b"PWSTA\n") == pwsta
        assert client.silent()
    assert board.alive()
    assert "line longer than 5119 bytes dropped" in board.log()


def test_peer_close_is_logged_and_others_are_served(board):
    board.start()
    first = local_client()
    first.close()
    board.wait_log(r"fd: \d+ exit epoll")
    with local_client() as second:
        assert second.ask(b"\n") == UNKNOWN
