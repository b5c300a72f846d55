#!/usr/bin/env python3
"""Runs two builds of kotrel-srt-translate over a generated corpus of odd SubRip files and reports
every difference in output bytes, log lines, standard output and exit status.

Usage: scripts/compare-outputs.py OLD_BINARY NEW_BINARY [--files N] [--seed S] [--keep DIR]
                                  [--well-formed] [--no-tags]

--well-formed generates only well-formed UTF-8 SubRip files without formatting tags (number,
timing line, text lines; blocks apart by blank lines), the files whose results must not change.
--no-tags leaves the formatting tag out of the odd files' pieces.

Both binaries talk to a local fake translation service on 127.0.0.1 (started here), so the
comparison needs no network. Texts holding "FAIL" are refused by the fake, which exercises the
per-text fallback and the untranslated-block warning."""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def translate(text):
    return "T<" + text.upper() + ">"


class FakeService(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def fields(self):
        parsed = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
        if self.command == "POST":
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode("utf-8")
            for k, v in urllib.parse.parse_qs(body, keep_blank_values=True).items():
                query.setdefault(k, []).extend(v)
        return parsed.path, query

    def answer(self, status, payload):
        data = json.dumps(payload, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_any(self):
        path, query = self.fields()
        texts = query.get("q", [])
        if any("FAIL" in t for t in texts):
            return self.answer(400, {"error": "refused"})
        if path.endswith("/translate_a/single"):
            return self.answer(200, [[[translate(texts[0]), texts[0]]], None, "en"])
        if path.endswith("/translate_a/t"):
            return self.answer(200, [translate(t) for t in texts])
        return self.answer(404, {})

    do_GET = handle_any
    do_POST = handle_any


PIECES = ["1", "2", "00:00:01,000 --> 00:00:02,000", "Hello there", "  spaced  ", "\t", " ",
          "Xin chào 2021", "中文字幕 25", "FAIL this one", "<i>tag</i>", "\u00a0", "\u3000",
          "\ufeff", "99", "005", "a\u200bb", "emoji 😀 12", ""]
ENDS = ["\n", "\r\n", "\r"]


def odd_file(rng, pieces=PIECES):
    """A file of random blocks, line ends, blank runs and whitespace-only lines."""
    if rng.random() < 0.05:
        return b""
    out = []
    if rng.random() < 0.1:
        out.append("\ufeff")
    for _ in range(rng.randint(1, 30)):
        lines = [rng.choice(pieces) for _ in range(rng.randint(1, 5))]
        end = rng.choice(ENDS) if rng.random() < 0.3 else "\n"
        out.append(end.join(lines))
        out.append(rng.choice(["\n\n", "\n\n", "\r\n\r\n", "\n\n\n", "\n\n\n\n", "\n\n\n\n\n",
                               "\n \n", "\n\t\n\n", "\r\r", "\n"]))
    data = "".join(out).encode("utf-8")
    if rng.random() < 0.03:
        cut = rng.randrange(len(data) + 1)
        data = data[:cut] + b"\xff" + data[cut:]
    return data


TEXT_PIECES = [p for p in PIECES if p.strip(" \t\u00a0\u3000") and "<" not in p
               and "-->" not in p]


def well_formed_file(rng):
    """Number, timing line and one to three text lines per cue, with any line ends, blank-line
    runs of one or two lines, and sometimes a byte-order mark."""
    end = rng.choice(ENDS)
    cues = []
    for n in range(1, rng.randint(1, 30) + 1):
        start = rng.randrange(3600)
        timing = "%02d:%02d:%02d,%03d --> %02d:%02d:%02d,%03d" % (
            start // 3600, start // 60 % 60, start % 60, rng.randrange(1000),
            (start + 2) // 3600, (start + 2) // 60 % 60, (start + 2) % 60, rng.randrange(1000))
        lines = [str(n), timing] + [rng.choice(TEXT_PIECES) for _ in range(rng.randint(1, 3))]
        cues.append(end.join(lines))
    text = "".join(c + end * rng.choice([2, 2, 2, 3]) for c in cues)
    if rng.random() < 0.1:
        text = "\ufeff" + text
    return text.encode("utf-8")


def run(binary, workdir, name, options, env):
    result = subprocess.run([binary, "--pause-ms", "0", *options, "-o", "out.srt", name],
                            cwd=workdir, env=env, capture_output=True, timeout=120)
    out_path = os.path.join(workdir, "out.srt")
    output = open(out_path, "rb").read() if os.path.exists(out_path) else None
    if output is not None:
        os.remove(out_path)
    return result.returncode, result.stdout, result.stderr, output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--files", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep")
    parser.add_argument("--well-formed", action="store_true")
    parser.add_argument("--no-tags", action="store_true")
    args = parser.parse_args()
    args.old, args.new = os.path.abspath(args.old), os.path.abspath(args.new)

    server = ThreadingHTTPServer(("127.0.0.1", 0), FakeService)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    env = dict(os.environ)
    env["KOTREL_TRANSLATE_ENDPOINT"] = "http://127.0.0.1:%d" % server.server_address[1]
    env.pop("KOTREL_GOOGLE_API_KEY", None)
    # Both builds ask the service for every text: a translation memory would answer the second.
    env["KOTREL_CACHE"] = "off"

    base = args.keep or tempfile.mkdtemp(prefix="kotrel-compare-")
    dirs = {}
    for side in ("old", "new"):
        dirs[side] = os.path.join(base, side)
        os.makedirs(dirs[side], exist_ok=True)
    rng = random.Random(args.seed)
    option_sets = [[], ["--num4", "--num3", "--num2", "--clean"], ["--clean"], ["--num2"]]
    differences = 0
    seen = {"written": 0, "failed": 0, "fallback": 0, "untranslated": 0}
    for i in range(args.files):
        pieces = [p for p in PIECES if "<" not in p] if args.no_tags else PIECES
        data = well_formed_file(rng) if args.well_formed else odd_file(rng, pieces)
        name = "case%04d.srt" % i
        for side in dirs:
            with open(os.path.join(dirs[side], name), "wb") as f:
                f.write(data)
        options = option_sets[i % len(option_sets)]
        old = run(args.old, dirs["old"], name, options, env)
        new = run(args.new, dirs["new"], name, options, env)
        seen["written" if new[0] == 0 else "failed"] += 1
        seen["fallback"] += b"Batch translate warning" in new[2]
        seen["untranslated"] += b"could not be translated and were kept" in new[2]
        if old != new:
            differences += 1
            print("DIFFERENT: %s %s" % (name, " ".join(options)))
            for label, a, b in zip(("status", "stdout", "stderr", "output"), old, new):
                if a != b:
                    print("  %s:\n    old: %r\n    new: %r" % (label, a, b))
    server.shutdown()
    if not args.keep:
        shutil.rmtree(base)
    print("%d files compared, %d differ (new build: %s)" % (
        args.files, differences, ", ".join("%s %d" % kv for kv in seen.items())))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
