#!/usr/bin/env python3
"""Where a running process's resident memory is, mapping by mapping, from
/proc/PID/smaps (see bench/README.md).

    bench/memory_map.py PID [--all]

Groups the mappings by what they map (a library and all its segments are one
row; anonymous mappings and the heap each one row; System V shared memory,
which is the window's frame when it is shown through MIT-SHM, one row) and
prints, in KiB: resident (Rss), private clean and dirty, shared, and the
proportional share (Pss). Rows under 16 KiB resident are summed into one
unless --all is given. The last lines are VmRSS and VmHWM from
/proc/PID/status: the peak may be above the sum of today's mappings.
"""

import argparse
import collections
import os
import sys

FIELDS = ("Rss", "Private_Clean", "Private_Dirty", "Shared_Clean", "Shared_Dirty", "Pss")


def kind(name):
    if not name:
        return "[anonymous]"
    if name.startswith("/SYSV"):
        return "[System V shared memory]"
    if name.startswith("/memfd:"):
        return "[memfd] " + name[len("/memfd:"):].replace(" (deleted)", "")
    if name.startswith("/"):
        return os.path.basename(name)
    return name


def read(pid):
    rows = collections.OrderedDict()
    current = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split()
            if not head:
                continue
            if "-" in head[0] and len(head) >= 5 and not head[0].endswith(":"):
                name = " ".join(head[5:]) if len(head) > 5 else ""
                current = rows.setdefault(kind(name), dict.fromkeys(FIELDS, 0))
                current.setdefault("mappings", 0)
                current["mappings"] = current.get("mappings", 0) + 1
            elif head[0].endswith(":") and head[0][:-1] in FIELDS and current is not None:
                current[head[0][:-1]] += int(head[1])
    return rows


def status(pid):
    out = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM", "RssAnon", "RssFile", "RssShmem"):
                out[key] = int(value.split()[0])
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pid", type=int)
    parser.add_argument("--all", action="store_true", help="list small mappings too")
    args = parser.parse_args()
    rows = read(args.pid)
    ordered = sorted(rows.items(), key=lambda item: -item[1]["Rss"])
    small = dict.fromkeys(FIELDS, 0)
    small_count = 0
    print(f"{'mapping':44} {'Rss':>6} {'PrivCl':>6} {'PrivDi':>6} {'Shared':>6} {'Pss':>6}")
    total = dict.fromkeys(FIELDS, 0)
    for name, r in ordered:
        for f in FIELDS:
            total[f] += r[f]
        if r["Rss"] < 16 and not args.all:
            small_count += 1
            for f in FIELDS:
                small[f] += r[f]
            continue
        shared = r["Shared_Clean"] + r["Shared_Dirty"]
        print(f"{name[:44]:44} {r['Rss']:6} {r['Private_Clean']:6} {r['Private_Dirty']:6} {shared:6} {r['Pss']:6}")
    if small_count:
        shared = small["Shared_Clean"] + small["Shared_Dirty"]
        print(f"{f'({small_count} more, each under 16)':44} {small['Rss']:6} {small['Private_Clean']:6} "
              f"{small['Private_Dirty']:6} {shared:6} {small['Pss']:6}")
    shared = total["Shared_Clean"] + total["Shared_Dirty"]
    print(f"{'total':44} {total['Rss']:6} {total['Private_Clean']:6} {total['Private_Dirty']:6} {shared:6} "
          f"{total['Pss']:6}")
    print(" ".join(f"{k} {v}" for k, v in status(args.pid).items()) + " (KiB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
