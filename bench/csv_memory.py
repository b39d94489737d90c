#!/usr/bin/env python3
"""Peak memory of zeptrend regress and autocorrelation on a large CSV file.

Writes a file of ROWS rows and six columns (two of them read), runs both
commands on it and prints each one's peak resident size: above that of
`zeptrend --version` (the program's own floor, measured in the same run) and
as a multiple of the numbers that the command keeps (8 bytes per value read).

    bench/csv_memory.py build/default/bin/zeptrend [ROWS]

Needs GNU time (Debian package `time`).
"""
import os
import random
import subprocess
import sys
import tempfile


def peak_kib(command):
    """Peak resident size of one run of `command`, in KiB, as GNU time
    measures it (a child of this process would count Python's own pages)."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command],
                       stdout=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1])


def write_csv(path, rows):
    rng = random.Random(1)
    with open(path, "w") as out:
        out.write("id,x,y,batch,operator,comment\n")
        for i in range(rows):
            x = rng.uniform(0, 100)
            out.write(f"{i},{x:.6f},{2 * x + rng.gauss(0, 1):.6f},B{i % 7},"
                      f"op{i % 13},\"a comment, quoted\"\n")


def main():
    tool = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 2_000_000
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "large.csv")
        write_csv(path, rows)
        size = os.path.getsize(path)
        floor = peak_kib([tool, "--version"])
        print(f"file: {rows} rows, {size / 2**20:.1f} MiB; floor {floor / 1024:.1f} MiB")
        runs = [("regress", [tool, "regress", path, "--x", "x", "--y", "y"], 2),
                ("autocorrelation",
                 [tool, "autocorrelation", path, "--column", "y", "--max-lag", "5"], 1)]
        for name, command, columns in runs:
            kept = rows * columns * 8
            above = (peak_kib(command) - floor) * 1024
            print(f"{name}: {above / 2**20:.1f} MiB above the floor, "
                  f"{above / kept:.2f} x the numbers kept, {above / size:.2f} x the file")


if __name__ == "__main__":
    main()
