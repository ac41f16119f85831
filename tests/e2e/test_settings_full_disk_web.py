"""A full user-data partition: a settings change a web page asks for that the database cannot
store is answered as a failure and changes nothing, neither at once nor after a restart (the
text commands' changes: test_settings_full_disk, test_settings_full_disk_system)."""
import pytest

from test_settings_full_disk import OUTPUTS_3_4, refused_and_unchanged
from webclient import PASSWORD

# Each change: a web request (its type and members), the key of its refusal, and the stored
# values it must leave as they were.
CHANGES = {
    "web output group": (("other_output_settings", {"chout3": {"gain": "-20", "mute": "on"}}),
                         "status", OUTPUTS_3_4),
    "web password": (("password", {"old_password": PASSWORD, "password": "n3w pass"}),
                     "errcode", "SELECT passwd, changetype FROM usersetting"),
    "web input group": (("input_settings", {"chin2": {"gain": "-20"}}), "status",
                        "SELECT input_gain FROM inputsetting"),
    "web device name": (("system_settings", {"hostname": "stage-left"}), "status",
                        "SELECT devicename FROM systemsetting"),
}


@pytest.mark.parametrize("name", CHANGES)
def test_a_change_that_cannot_be_stored_is_refused_and_changes_nothing(small_userdata, name):
    refused_and_unchanged(small_userdata, *CHANGES[name])
