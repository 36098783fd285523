"""The values that the program and an engine agree on (property and event ids,
virtual-key codes), read from contract/contract_values.h, where they are written
once for the program, our engine, the recording engine and these tests."""

import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "contract", "contract_values.h")


def _read(path):
    with open(path, encoding="utf-8") as header:
        text = header.read()
    values = {name: int(value, 0) for name, value in
              re.findall(r"^inline constexpr int32_t (k\w+) = (0x[0-9A-Fa-f]+|\d+);", text, re.MULTILINE)}
    if not values:
        raise RuntimeError(f"no values read from {path}")
    return values


VALUES = _read(HEADER)
PROPERTY_VALUE = VALUES["kPropertyValue"]
EVENT_CLICK = VALUES["kEventClick"]
VK_LEFT_BUTTON = VALUES["kVkLeftButton"]
VK_ENTER = VALUES["kVkEnter"]
