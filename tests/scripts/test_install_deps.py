"""scripts/install-deps.sh against stand-ins for dpkg-query, apt-get and
sleep: which packages it counts as missing, and how it waits for another apt
that holds apt's locks.

    test_install_deps.py --script scripts/install-deps.sh

The stand-ins log every call to a file; nothing is installed, and the
machine's apt is never run.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

from unittest_main import ARGS, main  # noqa: E402


def host_packages(script):
    """The script's own list of the host build's packages."""
    with open(script) as f:
        found = re.search(r"^host_packages=\(([^)]*)\)", f.read(), re.M)
    return found.group(1).split()


LOCK_HELD = "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)"

# dpkg-query prints the status of a package it knows and fails for one it
# does not; apt-get fails an update while the file "update-fails" still has
# lines, with the first line's message, and takes one line away each time.
STAND_INS = {
    "dpkg-query": r"""#!/bin/sh
for last; do :; done
printf 'dpkg-query %s\n' "$*" >> "$FAKE_DIR/log"
line=$(grep "^$last	" "$FAKE_DIR/status") || exit 1
printf '%s\n' "${line#*	}"
""",
    "apt-get": r"""#!/bin/sh
printf 'apt-get %s\n' "$*" >> "$FAKE_DIR/log"
if [ "$1" = update ] && [ -s "$FAKE_DIR/update-fails" ]; then
  head -n 1 "$FAKE_DIR/update-fails" >&2
  sed -i 1d "$FAKE_DIR/update-fails"
  exit 100
fi
exit 0
""",
    "sleep": """#!/bin/sh
echo "sleep $*" >> "$FAKE_DIR/log"
""",
    "id": """#!/bin/sh
echo 0
""",
}


class InstallDeps(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tamsel-install-deps-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        for name, text in STAND_INS.items():
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        self.env = dict(os.environ, FAKE_DIR=self.dir, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        self.set_update_failures([])

    def set_status(self, statuses):
        with open(os.path.join(self.dir, "status"), "w") as f:
            for name, status in statuses.items():
                f.write("%s\t%s\n" % (name, status))

    def set_update_failures(self, messages):
        with open(os.path.join(self.dir, "update-fails"), "w") as f:
            f.write("".join(m + "\n" for m in messages))

    def run_script(self):
        log_path = os.path.join(self.dir, "log")
        if os.path.exists(log_path):
            os.remove(log_path)
        done = subprocess.run(["bash", ARGS.script, "host"], env=self.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        try:
            with open(log_path) as f:
                log = f.read().splitlines()
        except FileNotFoundError:
            log = []
        calls = [line for line in log if not line.startswith("dpkg-query ")]
        return done.returncode, calls, done.stderr.decode()

    def all_installed_but(self, status):
        statuses = {name: "install ok installed" for name in host_packages(ARGS.script)}
        statuses["cmake"] = status
        if status is None:
            del statuses["cmake"]
        self.set_status(statuses)

    def test_which_states_count_as_installed(self):
        cases = [
            ("install ok installed", False),
            ("install ok triggers-pending", False),
            ("install ok triggers-awaited", False),
            ("hold ok installed", False),
            ("deinstall ok config-files", True),
            ("unknown ok not-installed", True),
            ("install ok half-installed", True),
            ("install reinstreq half-installed", True),
            (None, True),  # dpkg has never heard of it
        ]
        for status, missing in cases:
            with self.subTest(status=status):
                self.all_installed_but(status)
                rc, calls, err = self.run_script()
                self.assertEqual(rc, 0, err)
                if not missing:
                    self.assertEqual(calls, [])
                    continue
                self.assertEqual(len(calls), 2, calls)
                self.assertTrue(calls[0].startswith("apt-get update "), calls)
                install = calls[1].split()
                self.assertEqual(install[:2], ["apt-get", "install"])
                self.assertEqual(install[-1], "cmake")
                self.assertNotIn("make", install)

    def test_every_apt_call_waits_for_the_dpkg_lock(self):
        self.all_installed_but(None)
        rc, calls, err = self.run_script()
        self.assertEqual(rc, 0, err)
        for call in calls:
            words = call.split()
            self.assertIn("-o", words, call)
            option = words[words.index("-o") + 1]
            self.assertRegex(option, r"^DPkg::Lock::Timeout=[1-9][0-9]*$", call)

    def test_update_waits_while_another_apt_holds_the_lists(self):
        self.all_installed_but(None)
        self.set_update_failures([LOCK_HELD] * 3)
        rc, calls, err = self.run_script()
        self.assertEqual(rc, 0, err)
        kinds = [" ".join(call.split()[:2]) for call in calls]
        self.assertEqual(kinds, ["apt-get update", "sleep 5"] * 3 + ["apt-get update", "apt-get install"])

    def test_update_failing_otherwise_fails_at_once(self):
        self.all_installed_but(None)
        self.set_update_failures(["E: The repository 'http://deb.example/ bookworm Release' has no Release file."])
        rc, calls, err = self.run_script()
        self.assertNotEqual(rc, 0)
        self.assertEqual([call.split()[1] for call in calls], ["update"])
        self.assertIn("has no Release file", err)

    def test_a_lock_held_for_ever_is_given_up(self):
        self.all_installed_but(None)
        self.set_update_failures([LOCK_HELD] * 1000)
        rc, calls, err = self.run_script()
        self.assertNotEqual(rc, 0)
        self.assertNotIn("install", [call.split()[1] for call in calls])
        waited = sum(int(call.split()[1]) for call in calls if call.startswith("sleep "))
        # At least as long as the install waits for dpkg's lock, and then no more tries.
        timeout = int([w for w in calls[0].split() if w.startswith("DPkg::Lock::Timeout=")][0].split("=")[1])
        self.assertGreaterEqual(waited, timeout)
        self.assertLess(waited, timeout + 10)
        self.assertIn("Could not get lock", err)


if __name__ == "__main__":
    main("script", required=("script",))
