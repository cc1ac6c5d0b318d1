"""Reads what the Windows tests check in a PE image: the file and optional
headers, the imported DLLs, the resource tree and the version resource."""

import struct

IMAGE_FILE_MACHINE_I386 = 0x014C
PE32_MAGIC = 0x010B
SUBSYSTEM_WINDOWS_CUI = 3
IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002
IMAGE_FILE_DLL = 0x2000
RT_VERSION = 16
RT_MANIFEST = 24
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD

_DIRECTORY_IMPORT = 1
_DIRECTORY_RESOURCE = 2


class PeFormatError(Exception):
    pass


class PeImage:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeFormatError("no MZ header")
        (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe_offset:pe_offset + 4] != b"PE\0\0":
            raise PeFormatError("no PE signature")
        coff = pe_offset + 4
        (self.machine, section_count, _, _, _, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, coff)
        optional = coff + 20
        (self.magic,) = struct.unpack_from("<H", data, optional)
        if self.magic != PE32_MAGIC:
            # The fields below are laid out for PE32; nothing else is read.
            self.subsystem = None
            self._directories = []
        else:
            (self.subsystem,) = struct.unpack_from("<H", data, optional + 68)
            (directory_count,) = struct.unpack_from("<I", data, optional + 92)
            self._directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i)
                                 for i in range(directory_count)]
        self.sections = []
        table = optional + optional_size
        for i in range(section_count):
            name, virtual_size, rva, raw_size, raw_offset = struct.unpack_from(
                "<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("ascii", "replace"),
                                  rva, max(virtual_size, raw_size), raw_offset, raw_size))

    def _offset(self, rva):
        for _, start, size, raw_offset, raw_size in self.sections:
            if start <= rva < start + size:
                if rva - start >= raw_size:
                    raise PeFormatError("RVA 0x%x lies in a section's zero fill" % rva)
                return raw_offset + rva - start
        raise PeFormatError("RVA 0x%x is in no section" % rva)

    def _directory(self, index):
        if index >= len(self._directories):
            return 0, 0
        return self._directories[index]

    def _c_string(self, rva):
        start = self._offset(rva)
        end = self.data.index(b"\0", start)
        return self.data[start:end].decode("ascii", "replace")

    def imported_dlls(self):
        """The names of the DLLs in the import table, as written there."""
        rva, size = self._directory(_DIRECTORY_IMPORT)
        if rva == 0 or size == 0:
            return []
        names = []
        offset = self._offset(rva)
        while True:
            lookup, _, _, name_rva, thunks = struct.unpack_from("<IIIII", self.data, offset)
            if (lookup, name_rva, thunks) == (0, 0, 0):
                return names
            names.append(self._c_string(name_rva))
            offset += 20

    def resources(self):
        """Every resource as {(type, name, language): bytes}; ids are ints,
        names are strings."""
        rva, size = self._directory(_DIRECTORY_RESOURCE)
        if rva == 0 or size == 0:
            return {}
        base = self._offset(rva)
        found = {}

        def entries(table):
            named, numbered = struct.unpack_from("<HH", self.data, base + table + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    (length,) = struct.unpack_from("<H", self.data, at)
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        for type_key, type_target in entries(0):
            if not type_target & 0x80000000:
                raise PeFormatError("resource type without a name level")
            for name_key, name_target in entries(type_target & 0x7FFFFFFF):
                if not name_target & 0x80000000:
                    raise PeFormatError("resource name without a language level")
                for lang_key, lang_target in entries(name_target & 0x7FFFFFFF):
                    if lang_target & 0x80000000:
                        raise PeFormatError("resource tree deeper than three levels")
                    data_rva, data_size, _, _ = struct.unpack_from(
                        "<IIII", self.data, base + lang_target)
                    start = self._offset(data_rva)
                    found[(type_key, name_key, lang_key)] = self.data[start:start + data_size]
        return found


def read_pe(path):
    with open(path, "rb") as f:
        return PeImage(f.read())


class VersionInfo:
    """A VS_VERSIONINFO resource: the numbers of VS_FIXEDFILEINFO, the
    strings of each StringFileInfo table ({"040904b0": {name: text}}) and the
    VarFileInfo translations [(language, code page)]."""

    def __init__(self, data):
        key, fixed, children, _ = _version_block(data, 0)
        if key != "VS_VERSION_INFO":
            raise PeFormatError("version resource keyed %r" % key)
        if len(fixed) != 52:
            raise PeFormatError("VS_FIXEDFILEINFO of %d bytes" % len(fixed))
        (signature, _, file_ms, file_ls, product_ms, product_ls, self.flags_mask, self.flags,
         self.file_os, self.file_type, self.file_subtype, _, _) = struct.unpack("<13I", fixed)
        if signature != VS_FIXEDFILEINFO_SIGNATURE:
            raise PeFormatError("VS_FIXEDFILEINFO signature 0x%08x" % signature)
        self.file_version = (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF)
        self.product_version = (product_ms >> 16, product_ms & 0xFFFF,
                                product_ls >> 16, product_ls & 0xFFFF)
        self.strings = {}
        self.translations = []
        for name, _, grandchildren in children:
            if name == "StringFileInfo":
                for table, _, entries in grandchildren:
                    self.strings[table] = {entry: text for entry, text, _ in entries}
            elif name == "VarFileInfo":
                for var, value, _ in grandchildren:
                    if var == "Translation":
                        self.translations += [struct.unpack_from("<HH", value, i)
                                              for i in range(0, len(value) - 3, 4)]


def _version_block(data, at):
    """One block of a version resource at the offset: its key, its value
    (text for a text block, bytes otherwise), its children as (key, value,
    children), and the offset just past it."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    if length < 6 or end > len(data):
        raise PeFormatError("version block of %d bytes at %d" % (length, at))
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise PeFormatError("version block key without its end")
    key = data[at + 6:key_end].decode("utf-16-le")
    position = _aligned(key_end + 2)
    if kind == 1:
        # A text value's length counts UTF-16 units, its NUL included.
        value = data[position:position + 2 * value_length].decode("utf-16-le").rstrip("\0")
        position += 2 * value_length
    else:
        value = data[position:position + value_length]
        position += value_length
    children = []
    position = _aligned(position)
    while position < end:
        child_key, child_value, grandchildren, position = _version_block(data, position)
        children.append((child_key, child_value, grandchildren))
        position = _aligned(position)
    return key, value, children, end


def _aligned(offset):
    return (offset + 3) & ~3


def version_info(image):
    """The image's version resource with id 1, or None."""
    found = [data for (kind, name, _), data in image.resources().items()
             if kind == RT_VERSION and name == 1]
    if not found:
        return None
    if len(found) > 1:
        raise PeFormatError("version resource 1 in more than one language")
    return VersionInfo(found[0])
