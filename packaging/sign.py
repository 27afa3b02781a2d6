#!/usr/bin/env python3
"""Signs one Windows program with osslsigncode: Authenticode, SHA-256, with the code-signing
certificate the environment names, time-stamped when it names a time-stamp server.

  KELVANE_SIGN_PKCS12         the certificate, its chain and its private key: a PKCS#12 file
  KELVANE_SIGN_PASSWORD       the PKCS#12 file's password (unset or empty: none)
  KELVANE_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (unset or empty: no time stamp)

The password reaches osslsigncode through a pipe (-readpass /dev/fd/N), never on a command
line, which every process of the machine can read. DESCRIPTION is the program's name as
Windows shows it with the signature (the UAC prompt's "Program name").

Usage: sign.py OSSLSIGNCODE DESCRIPTION FILE [SIGNED_FILE]
Without SIGNED_FILE the file is signed in place, as makensis's !finalize asks.
"""

import os
import subprocess
import sys


def fail(message):
    sys.exit(f"sign.py: {message}")


def main(osslsigncode, description, source, target):
    pkcs12 = os.environ.get("KELVANE_SIGN_PKCS12", "")
    if not os.path.isfile(pkcs12):
        fail(f"KELVANE_SIGN_PKCS12 must name a PKCS#12 file, got {pkcs12!r}")
    password = os.environ.get("KELVANE_SIGN_PASSWORD", "")
    server = os.environ.get("KELVANE_SIGN_TIMESTAMP_URL", "")

    # osslsigncode writes a new file; it replaces the target only once signing has succeeded.
    signing = target + ".signing"
    command = [osslsigncode, "sign", "-pkcs12", pkcs12, "-h", "sha256", "-n", description]
    if server:
        command += ["-ts", server]
    passed = []
    if password:
        read_end, write_end = os.pipe()
        # A password fits in the pipe's buffer: written whole before osslsigncode starts.
        with os.fdopen(write_end, "w", encoding="utf-8") as pipe:
            pipe.write(password)
        command += ["-readpass", f"/dev/fd/{read_end}"]
        passed.append(read_end)
    command += ["-in", source, "-out", signing]
    try:
        result = subprocess.run(command, pass_fds=passed, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, check=False)
    finally:
        for fd in passed:
            os.close(fd)
    if result.returncode != 0 or not os.path.isfile(signing):
        if os.path.exists(signing):
            os.remove(signing)
        fail(f"osslsigncode could not sign {source} (exit code {result.returncode}):\n"
             f"{result.stdout}")
    os.replace(signing, target)


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[-1])
