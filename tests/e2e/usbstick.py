"""USB sticks on the simulated board. A stick's files go into its fixture folder
(/board/usb/DEVICE) and its block device appears as /dev/DEVICE; the board's mount stub then
mounts a copy of the folder on /mnt. A test can also choose the exit status of a stub command."""
import os
import shutil
import subprocess

USB_FIXTURES = "/board/usb"
STUB_EXIT = "/board/stub-exit"


class Stick:
    def __init__(self, device, files):
        """files: name -> bytes or text of each file on the stick."""
        self.device = device
        folder = os.path.join(USB_FIXTURES, device)
        os.makedirs(folder, exist_ok=True)
        for name, content in files.items():
            data = content.encode() if isinstance(content, str) else content
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)

    def insert(self):
        with open(f"/dev/{self.device}", "wb") as f:
            f.write(b"a block device's first sector")
        return self

    def remove(self):
        if os.path.exists(f"/dev/{self.device}"):
            os.unlink(f"/dev/{self.device}")


def stick_mounted():
    with open("/proc/mounts", encoding="utf-8") as f:
        return any(line.split()[1:2] == ["/mnt"] and line.startswith("/dev/sd") for line in f)


def stub_exit(name, status):
    """The stub command `name` ends with `status` from now on (None: it succeeds again;
    "hold": each call waits until the status changes)."""
    path = os.path.join(STUB_EXIT, name)
    if status is None:
        if os.path.exists(path):
            os.unlink(path)
        return
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"{status}\n")


def remove_all():
    """Every stick out of the board, /mnt unmounted, the stub statuses forgotten."""
    for name in os.listdir("/dev"):
        if name.startswith("sd"):
            os.unlink(f"/dev/{name}")
    if stick_mounted():
        subprocess.run(["/usr/bin/umount", "/mnt"], check=True)
    for folder in (USB_FIXTURES, STUB_EXIT):
        if os.path.isdir(folder):
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                if os.path.isdir(path):
                    shutil.rmtree(path)
                else:
                    os.unlink(path)
