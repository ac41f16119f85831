"""A full user-data partition: a change of the system settings by a text command that the
database cannot store is answered as a failure and changes nothing, neither at once nor after a
restart (the audio settings: test_settings_full_disk)."""
import pytest

from test_settings_full_disk import refused_and_unchanged

# Each change: a text line, its refusal, and the stored values it must leave as they were.
CHANGES = {
    "text low-power standby": ("NoSignalSet Lowpower ON", "Invalid value\r\n",
                               "SELECT * FROM standby_settings"),
    "text trigger": ("Trigger off", "Invalid Command: off\r\n",
                     "SELECT trigger, autostandby FROM systemsetting"),
    "text static address": ("IPStatic 192.168.1.50 255.255.255.0 192.168.1.1", "Invalid value\r\n",
                            "SELECT key, value FROM config_settings WHERE key LIKE 'static%'"),
}


@pytest.mark.parametrize("name", CHANGES)
def test_a_change_that_cannot_be_stored_is_refused_and_changes_nothing(small_userdata, name):
    refused_and_unchanged(small_userdata, *CHANGES[name])
