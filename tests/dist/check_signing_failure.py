#!/usr/bin/env python3
"""Checks that makensis signs the uninstaller and then the installer through the SIGN command
kelvane.nsi is given, and fails when either signing fails: a release is signed whole or not
made. (makensis itself leaves the installer it could not sign behind; make, as CMake writes
its makefiles, deletes the output of a command that failed.) The signer here is this script,
standing in for sign.py: it records what it is asked to sign and fails where it is told to.

Usage: check_signing_failure.py MAKENSIS KELVANE_NSI PROGRAM_EXE ICON VERSION WORK_DIR
       check_signing_failure.py --sign DESCRIPTION FILE   (as the signer)
"""

import os
import shutil
import subprocess
import sys
import unittest

ARGS = {}
LOG = "KELVANE_TEST_SIGNER_LOG"
FAIL_ON = "KELVANE_TEST_SIGNER_FAILS_ON"


def stand_in_signer(description, path):
    with open(os.environ[LOG], "a", encoding="utf-8") as log:
        log.write(f"{description}\n")
    if not os.path.isfile(path):
        return 2
    return 1 if description == os.environ.get(FAIL_ON) else 0


class Finalize(unittest.TestCase):
    def make_installer(self, fail_on):
        shutil.rmtree(ARGS["work"], ignore_errors=True)
        os.makedirs(ARGS["work"])
        log = os.path.join(ARGS["work"], "signed.txt")
        env = dict(os.environ, **{LOG: log, FAIL_ON: fail_on or ""})
        signer = f'"{sys.executable}" "{os.path.abspath(__file__)}" --sign'
        result = subprocess.run(
            [ARGS["makensis"], "-V2", "-DTARGET=x86-unicode", f"-DVERSION={ARGS['version']}",
             f"-DPROGRAM={ARGS['program']}", f"-DICON={ARGS['icon']}",
             f"-DOUTFILE={os.path.join(ARGS['work'], 'setup.exe')}", f"-DSIGN={signer}",
             ARGS["nsi"]],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
        asked = []
        if os.path.exists(log):
            with open(log, encoding="utf-8") as f:
                asked = f.read().splitlines()
        return result, asked

    def test_signs_the_uninstaller_then_the_installer(self):
        result, asked = self.make_installer(None)
        self.assertEqual(0, result.returncode, f"expected makensis to succeed:\n{result.stdout}")
        self.assertEqual(["Kelvane Uninstall", "Kelvane Setup"], asked)

    def test_a_failed_signing_fails_the_installer(self):
        for fail_on in ("Kelvane Uninstall", "Kelvane Setup"):
            with self.subTest(fail_on=fail_on):
                result, asked = self.make_installer(fail_on)
                self.assertIn(fail_on, asked, "expected the signer to be asked")
                self.assertNotEqual(0, result.returncode,
                                    f"expected makensis to fail when signing {fail_on!r} "
                                    f"fails, got exit code 0:\n{result.stdout}")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--sign":
        sys.exit(stand_in_signer(sys.argv[2], sys.argv[3]))
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    ARGS.update(zip(("makensis", "nsi", "program", "icon", "version", "work"), sys.argv[1:]))
    unittest.main(argv=sys.argv[:1], verbosity=2)
