#!/usr/bin/env python3
"""Checks that sign.py time-stamps through the server KELVANE_SIGN_TIMESTAMP_URL names, and
fails rather than sign without the stamp when that server cannot be reached. The server is
one of ours, in this process: an RFC 3161 time-stamp authority on 127.0.0.1 that answers
through `openssl ts -reply` with the test certificates of signed_release.sh.

Usage: check_timestamp.py SIGN_PY CERTIFICATE_DIR UNSIGNED_EXE WORK_DIR
"""

import http.server
import os
import re
import shutil
import subprocess
import sys
import threading
import unittest

ARGS = {}

# What `openssl ts -reply` needs to know of the authority beyond its key and certificate.
TSA_CONFIG = """\
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
serial = {serial}
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
"""


def certificate(name):
    return os.path.join(ARGS["certificates"], name)


class TimeStampAuthority(http.server.ThreadingHTTPServer):
    """Answers each time-stamp query POSTed to it; counts them."""

    def __init__(self, folder):
        super().__init__(("127.0.0.1", 0), TimeStampHandler)
        self.folder = folder
        self.config = os.path.join(folder, "tsa.cnf")
        with open(self.config, "w", encoding="ascii") as f:
            f.write(TSA_CONFIG.format(serial=os.path.join(folder, "serial")))
        self.queries = 0
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)
        self.thread.start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server_address[1]}/"

    def stop(self):
        self.shutdown()
        self.server_close()
        self.thread.join()

    def stamp(self, query):
        with self.lock:
            self.queries += 1
            number = self.queries
            query_file = os.path.join(self.folder, f"query{number}.tsq")
            reply_file = os.path.join(self.folder, f"reply{number}.tsr")
            with open(query_file, "wb") as f:
                f.write(query)
            result = subprocess.run(
                ["openssl", "ts", "-reply", "-config", self.config, "-queryfile", query_file,
                 "-inkey", certificate("tsa.key"), "-signer", certificate("tsa.pem"),
                 "-chain", certificate("root.pem"), "-out", reply_file],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
            if result.returncode != 0 or not os.path.isfile(reply_file):
                return None
            with open(reply_file, "rb") as f:
                return f.read()


class TimeStampHandler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):  # noqa: N802 (the name http.server calls)
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        reply = self.server.stamp(query)
        if reply is None:
            self.send_error(500)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def sign(server, target):
    with open(certificate("password"), encoding="utf-8") as f:
        password = f.read()
    env = dict(os.environ, KELVANE_SIGN_PKCS12=certificate("signer.p12"),
               KELVANE_SIGN_PASSWORD=password, KELVANE_SIGN_TIMESTAMP_URL=server)
    return subprocess.run(
        [sys.executable, ARGS["sign"], shutil.which("osslsigncode"), "Kelvane", ARGS["unsigned"],
         target], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
        check=False)


def serial(pem):
    out = subprocess.run(["openssl", "x509", "-in", pem, "-noout", "-serial"],
                         stdout=subprocess.PIPE, text=True, check=True).stdout
    return int(out.strip().split("=", 1)[1], 16)


class TimeStamp(unittest.TestCase):
    def setUp(self):
        shutil.rmtree(ARGS["work"], ignore_errors=True)
        os.makedirs(ARGS["work"])
        self.authority = TimeStampAuthority(ARGS["work"])
        self.addCleanup(self.authority.stop)
        self.target = os.path.join(ARGS["work"], "kelvane.exe")

    def test_named_server_stamps_the_signature(self):
        result = sign(self.authority.url, self.target)
        self.assertEqual(0, result.returncode, f"expected sign.py to succeed, got:\n"
                                               f"{result.stdout}")
        self.assertEqual(1, self.authority.queries,
                         f"expected one query to the time-stamp server, got "
                         f"{self.authority.queries}")
        code = subprocess.run(
            ["osslsigncode", "verify", "-CAfile", certificate("root.pem"), "-TSA-CAfile",
             certificate("root.pem"), "-in", self.target],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
        report = code.stdout
        self.assertEqual(0, code.returncode, f"expected osslsigncode verify to accept the "
                                             f"stamped file, got:\n{report}")
        self.assertIn("Timestamp Server Signature verification: ok", report)
        # osslsigncode names the authority by its certificate's serial number (where, and
        # with what around it, differs between its versions).
        serials = {int(found, 16) for found in re.findall(r"Serial ?: ([0-9A-F]+)", report)}
        self.assertIn(serial(certificate("tsa.pem")), serials,
                      f"expected the stamp of the test authority in:\n{report}")

    def test_server_out_of_reach_fails_the_signing(self):
        url = self.authority.url
        self.authority.stop()
        result = sign(url, self.target)
        self.assertNotEqual(0, result.returncode,
                            f"expected sign.py to fail without its time stamp, got:\n"
                            f"{result.stdout}")
        self.assertEqual([], [name for name in os.listdir(ARGS["work"])
                              if name.startswith("kelvane.exe")],
                         "expected no signed file, not even a partial one")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    ARGS.update(zip(("sign", "certificates", "unsigned", "work"), sys.argv[1:]))
    unittest.main(argv=sys.argv[:1], verbosity=2)
