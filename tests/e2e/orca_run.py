#!/usr/bin/python3
# Starts the installed Orca as its launcher, /usr/bin/orca, does with --debug-file LOG: every
# debug line, speech included, goes to LOG, with Orca's default settings for the user's home.
#   orca_run.py LOG
# Two things differ, both for the tests. The log is written line by line, so that what Orca
# has said is in it at once (the launcher's file holds lines back until its buffer fills).
# And another Orca of the same user elsewhere on the machine does not stop this one (the
# launcher refuses to start beside one): each test has a session and an accessibility bus
# of its own.
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)

from orca import orca  # noqa: E402 (after the debug file, as in the launcher)

manager = orca.getSettingsManager()
if not manager:
    sys.exit("Orca's settings manager did not start")
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
