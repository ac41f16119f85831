"""The factory-test frames' signal detections on the RS-232 port: the audio sense samples both
detectors, and one multi-input detection runs at a time."""
import time

from deadline import scaled
from powerboard import set_keys
from serialpeer import SerialPeer
from test_serial_factory import ask, frame, reply, station  # noqa: F401 (station: a fixture)


def test_audio_sense_samples_both_detectors(board, station):
    set_keys(input_detect4=1, input_detect3=0)
    ask(station, b"at+ftm+audiosensedet=?", b"OK,input1: true, input2: false")
    set_keys(input_detect4=0, input_detect3=0)
    ask(station, b"at+ftm+audiosensedet=?", b"OK,input1: false, input2: false")


def test_one_signal_detection_at_a_time(board):
    """Without signal a detection answers "ERROR" after its 500 rounds (5 s); a second request
    while it runs gets no answer of its own."""
    board.start(powered=True)
    with SerialPeer() as peer:
        peer.send(frame(b"at+ftm+multi_aux_in=1,?"))
        time.sleep(0.2)
        peer.send(frame(b"at+ftm+multi_aux_in=2,?"))
        assert peer.read(len(reply(b"ERROR")), timeout=30) == reply(b"ERROR")
        assert peer.silent(1.0)
        board.wait_log("detect thread is running, please wait for a while")
    # The next one runs again.
    with SerialPeer() as peer:
        peer.send(frame(b"at+ftm+multi_aux_in=3,?"))
        assert peer.read(len(reply(b"ERROR")), timeout=scaled(30)) == reply(b"ERROR")
