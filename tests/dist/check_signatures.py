#!/usr/bin/env python3
"""Checks the Authenticode signatures of signed release files with osslsigncode: each file's
signature verifies against the given root, is made with the given certificate, with SHA-256
and no time stamp, and names the given description; a signed file with its signature removed
is the unsigned file, byte for byte.

Usage: check_signatures.py --root ROOT_PEM --signer SIGNER_PEM
           [--signed FILE DESCRIPTION]... [--stripped SIGNED_FILE UNSIGNED_FILE]...
"""

import argparse
import os
import re
import subprocess
import tempfile
import unittest

ARGS = argparse.Namespace()


def run(*command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, check=False)
    return result.returncode, result.stdout


def certificate_field(pem, field):
    """The subject or serial of a certificate, as osslsigncode prints them."""
    code, out = run("openssl", "x509", "-in", pem, "-noout", f"-{field}", "-nameopt", "compat")
    if code != 0:
        raise RuntimeError(f"openssl cannot read {pem}: {out}")
    return out.strip().split("=", 1)[1]


def signer_fields(report):
    """The subject and serial of the certificate that signed, from osslsigncode verify's
    report: the first ones after its "Signer's certificate:" heading."""
    section = report.partition("Signer's certificate:")[2]
    subject = re.search(r"Subject: (.*)", section)
    serial = re.search(r"Serial : (\w+)", section)
    return subject and subject.group(1).strip(), serial and int(serial.group(1), 16)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Signatures(unittest.TestCase):
    def test_verify_against_the_root_with_the_signers_certificate_and_description(self):
        if not ARGS.signed:
            self.skipTest("no signed files given")
        subject = certificate_field(ARGS.signer, "subject")
        serial = int(certificate_field(ARGS.signer, "serial"), 16)
        for path, description in ARGS.signed:
            with self.subTest(file=os.path.basename(path)):
                code, report = run("osslsigncode", "verify", "-CAfile", ARGS.root, "-in", path)
                self.assertEqual(0, code, f"expected osslsigncode verify to accept {path}, "
                                          f"got exit code {code}:\n{report}")
                self.assertIn("Signature verification: ok", report)
                self.assertIn("Message digest algorithm  : SHA256", report)
                # Signed with no time-stamp server named.
                self.assertIn("Timestamp is not available", report)
                self.assertEqual((subject, serial), signer_fields(report),
                                 "expected the signer's subject and serial")
                found = re.search(r"Text description: (.*)", report)
                self.assertEqual(description, found and found.group(1).strip(),
                                 "expected the description")

    def test_signed_file_without_its_signature_is_the_unsigned_file(self):
        if not ARGS.stripped:
            self.skipTest("no unsigned files given")
        for signed, unsigned in ARGS.stripped:
            with self.subTest(file=os.path.basename(signed)), \
                    tempfile.TemporaryDirectory() as folder:
                stripped = os.path.join(folder, "stripped.exe")
                code, out = run("osslsigncode", "remove-signature", "-in", signed,
                                "-out", stripped)
                self.assertEqual(0, code, f"osslsigncode remove-signature failed: {out}")
                original, bare = read(unsigned), read(stripped)
                self.assertTrue(read(signed) != original,
                                f"expected {signed} to differ from {unsigned}")
                self.assertTrue(bare == original,
                                f"expected the {len(original)} bytes of {unsigned}, got "
                                f"{len(bare)} other bytes")


if __name__ == "__main__":
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--signer", required=True)
    parser.add_argument("--signed", nargs=2, action="append", default=[])
    parser.add_argument("--stripped", nargs=2, action="append", default=[])
    parser.parse_args(namespace=ARGS)
    unittest.main(argv=[__file__], verbosity=2)
