"""The built .exe files as binaries: 32-bit console programs, each with its
manifest and version resource, self-contained, and the mouse texts only where
they belong.

    test_binaries.py --tamsel PATH --nomouse PATH --version X.Y.Z --license PATH
                     [--mingw] [unittest options]

--version is the project's version, --license the LICENSE whose copyright
line the programs carry. The package tests run these cases on the .exe files
of the zip, with the same options.
"""

import os
import re
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import pe_image  # noqa: E402
from unittest_main import ARGS, PROGRAMS, main, program  # noqa: E402

MOUSE_TEXTS = ["Mouse event: ", "mouse moved", "vertical mouse wheel",
               "horizontal mouse wheel", "double click",
               # the detail and JSON views' mouse fields
               " buttons=0x", "delta=", "HWHEELED", "DOUBLE_CLICK", "LEFT_3RD", ",\"buttons\":", ", mouse ",
               ",\"mouse\":"]
# Texts both programs have: they show that the search finds wide literals at all.
SHARED_TEXTS = ["Key event: ", "key pressed", "Resize event", "GetConsoleMode"]

# DLLs that come with Windows itself. The MinGW runtime (libgcc_s, libstdc++,
# libwinpthread) is linked in statically and must not show up.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "ucrtbase.dll", "ntdll.dll", "user32.dll",
               "advapi32.dll", "shell32.dll", "ws2_32.dll"}
MINGW_RUNTIME = re.compile(r"^(libgcc|libstdc\+\+|libwinpthread|libssp|libatomic|libquadmath|"
                           r"libgomp|mingw)", re.IGNORECASE)

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"

VOS_NT_WINDOWS32 = 0x00040004
VFT_APP = 0x00000001
US_ENGLISH_UNICODE = (0x0409, 1200)


def version():
    """The project's version, (major, minor, patch)."""
    return tuple(int(part) for part in ARGS.version.split("."))


def copyright_line():
    """The copyright line of the LICENSE, which the programs carry."""
    with open(ARGS.license, encoding="utf-8") as f:
        for line in f:
            if line.startswith("Copyright "):
                return line.strip()
    raise AssertionError("no copyright line in " + ARGS.license)


def contents(name):
    with open(program(name), "rb") as f:
        return f.read()


class Headers(unittest.TestCase):
    def test_both_are_32_bit_console_programs(self):
        for name in PROGRAMS:
            with self.subTest(name):
                image = pe_image.read_pe(program(name))
                self.assertEqual(image.machine, pe_image.IMAGE_FILE_MACHINE_I386)
                self.assertEqual(image.magic, pe_image.PE32_MAGIC)
                self.assertEqual(image.subsystem, pe_image.SUBSYSTEM_WINDOWS_CUI)
                self.assertTrue(image.characteristics & pe_image.IMAGE_FILE_EXECUTABLE_IMAGE)
                self.assertFalse(image.characteristics & pe_image.IMAGE_FILE_DLL)


class Manifest(unittest.TestCase):
    def test_one_manifest_as_id_1_asking_for_the_invokers_rights(self):
        for name in PROGRAMS:
            with self.subTest(name):
                resources = pe_image.read_pe(program(name)).resources()
                manifests = {key: data for key, data in resources.items()
                             if key[0] == pe_image.RT_MANIFEST}
                self.assertEqual(sorted(key[1] for key in manifests), [1],
                                 "exactly one manifest, with id 1")
                (data,) = manifests.values()
                root = ET.fromstring(data)
                levels = list(root.iter(ASM_V3 + "requestedExecutionLevel"))
                self.assertEqual(len(levels), 1, data.decode("utf-8", "replace"))
                self.assertEqual(levels[0].get("level"), "asInvoker")
                self.assertEqual(levels[0].get("uiAccess"), "false")


class Version(unittest.TestCase):
    def test_version_resource_names_the_program_and_the_projects_version(self):
        text = "%d.%d.%d" % version()
        for name in PROGRAMS:
            with self.subTest(name):
                info = pe_image.version_info(pe_image.read_pe(program(name)))
                self.assertIsNotNone(info, "no version resource")
                self.assertEqual(info.file_version, version() + (0,))
                self.assertEqual(info.product_version, version() + (0,))
                self.assertEqual((info.file_os, info.file_type, info.flags),
                                 (VOS_NT_WINDOWS32, VFT_APP, 0))
                # One table, in the language and code page the translation names.
                self.assertEqual(info.translations, [US_ENGLISH_UNICODE])
                self.assertEqual(list(info.strings), ["%04x%04x" % US_ENGLISH_UNICODE])
                strings = info.strings["040904b0"]
                self.assertEqual(strings["FileVersion"], text)
                self.assertEqual(strings["ProductVersion"], text)
                self.assertEqual(strings["ProductName"], "tamsel")
                self.assertEqual(strings["OriginalFilename"], name + ".exe")
                self.assertEqual(strings["InternalName"], name)
                self.assertEqual(strings["LegalCopyright"], copyright_line())
                self.assertTrue(strings["FileDescription"].startswith(name + ": "),
                                strings["FileDescription"])

    def test_manifest_carries_the_same_version(self):
        for name in PROGRAMS:
            with self.subTest(name):
                resources = pe_image.read_pe(program(name)).resources()
                (data,) = [d for key, d in resources.items() if key[0] == pe_image.RT_MANIFEST]
                (identity,) = ET.fromstring(data).iter(ASM_V1 + "assemblyIdentity")
                self.assertEqual(identity.get("version"), "%d.%d.%d.0" % version())
                self.assertEqual(identity.get("name"), "tamsel." + name)


class Texts(unittest.TestCase):
    def encodings(self, text):
        return {"UTF-16LE": text.encode("utf-16-le"), "ASCII": text.encode("ascii")}

    def test_only_tamsel_has_the_mouse_texts(self):
        tamsel = contents("tamsel")
        nomouse = contents("tamsel_nomouse")
        for text in MOUSE_TEXTS:
            with self.subTest(text):
                self.assertTrue(text.encode("utf-16-le") in tamsel, "%r missing from tamsel" % text)
                for encoding, pattern in self.encodings(text).items():
                    self.assertFalse(pattern in nomouse,
                                     "%r in %s in tamsel_nomouse" % (text, encoding))

    def test_both_have_the_other_texts(self):
        for name in PROGRAMS:
            data = contents(name)
            for text in SHARED_TEXTS:
                with self.subTest(name=name, text=text):
                    self.assertTrue(text.encode("utf-16-le") in data, "%r missing" % text)


class Imports(unittest.TestCase):
    def test_no_runtime_dll_beside_the_exe(self):
        for name in PROGRAMS:
            with self.subTest(name):
                dlls = pe_image.read_pe(program(name)).imported_dlls()
                self.assertIn("kernel32.dll", [d.lower() for d in dlls])
                for dll in dlls:
                    self.assertFalse(MINGW_RUNTIME.match(dll), "%s imports %s" % (name, dll))
                    if ARGS.mingw:  # built with MinGW: every import must be a system DLL
                        lower = dll.lower()
                        self.assertTrue(lower in SYSTEM_DLLS or lower.startswith("api-ms-win-"),
                                        "%s imports %s" % (name, dll))


if __name__ == "__main__":
    main("version", "license", flags=("mingw",), required=("tamsel", "nomouse", "version", "license"))
