"""The version information (VERSIONINFO resource) of a Windows PE file, read
from the file's bytes: the fixed part's numbers and the strings of its first
string table.

    info = version_info(path)
    info.file_version          # (1, 0, 0, 0)
    info.strings["ProductName"]
"""

import re
import struct
from dataclasses import dataclass, field

RT_VERSION = 16
FIXED_SIGNATURE = 0xFEEF04BD


@dataclass
class VersionInfo:
    file_version: tuple
    product_version: tuple
    file_type: int
    strings: dict = field(default_factory=dict)


def project_version(cmake_lists):
    """The version that the project() call of this CMakeLists.txt declares."""
    with open(cmake_lists, encoding="utf-8") as source:
        match = re.search(r"^project\(\S+ VERSION (\d+)\.(\d+)\.(\d+)", source.read(), re.M)
    if match is None:
        raise AssertionError(f"no project version in {cmake_lists}")
    return tuple(int(part) for part in match.groups())


def _resource_bytes(data, kind):
    if data[:2] != b"MZ":
        raise ValueError("not a PE file")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    table = []
    for index in range(sections):
        entry = optional + optional_size + 40 * index
        virtual_size, address, raw_size, raw = struct.unpack_from("<IIII", data, entry + 8)
        table.append((address, max(virtual_size, raw_size), raw))

    def offset(rva):
        for address, size, raw in table:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"address {rva:#x} is in no section")

    if resource_rva == 0:
        return None
    base = offset(resource_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<HH", data, base + directory + 12)
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + 8 * index)
            yield name, target

    def first_leaf(target):
        while target & 0x80000000:
            target = next(entries(target & 0x7FFFFFFF))[1]
        rva, size = struct.unpack_from("<II", data, base + target)
        start = offset(rva)
        return data[start:start + size]

    for name, target in entries(0):
        if name == kind:
            return first_leaf(target)
    return None


def _node(block, at):
    """One node of the version tree: (key, value, children) and its end."""
    length, value_length, kind = struct.unpack_from("<HHH", block, at)
    end = at + length
    key_end = at + 6
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[at + 6:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    if kind == 1:  # text, its length in characters
        value = block[position:position + 2 * value_length].decode("utf-16-le").rstrip("\0")
        position += 2 * value_length
    else:
        value = block[position:position + value_length]
        position += value_length
    children = []
    position = (position + 3) & ~3
    while position < end:
        child, child_end = _node(block, position)
        children.append(child)
        position = (child_end + 3) & ~3
    return (key, value, children), end


def version_info(path):
    """The file's version information, or None if it has none."""
    with open(path, "rb") as source:
        block = _resource_bytes(source.read(), RT_VERSION)
    if block is None:
        return None
    (key, fixed, children), _ = _node(block, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise ValueError("a version resource without its fixed part")
    words = struct.unpack_from("<13I", fixed)
    if words[0] != FIXED_SIGNATURE:
        raise ValueError("the fixed part's signature is wrong")

    def numbers(high, low):
        return (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)

    info = VersionInfo(numbers(words[2], words[3]), numbers(words[4], words[5]), words[9])
    for child_key, _, tables in children:
        if child_key == "StringFileInfo" and tables:
            info.strings = {name: value for name, value, _ in tables[0][2]}
    return info
