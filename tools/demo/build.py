#!/usr/bin/env python3
"""Builds the demo scenario's data: system.dpk, script.dpk and sound.dpk, and on request the
loose development folders script/data and script/sound beside a copy of system.dpk.

Every member is made here from the sources in this folder (the Shift-JIS scripts in script/,
the picture recipes in art.py, the sound recipes in sound.py) with Debian tools: ImageMagick
and the IPA fonts, espeak-ng, sox, oggenc, and velm-tool for the archives. A member is made
again only when its recipe changed, an archive is packed again only when one of its members
or velm-tool changed, and the same sources give the same bytes.

  build.py --tool velm-tool --data DIR [--loose DIR] [--work DIR] [--jobs N]
"""
import argparse
import concurrent.futures
import fcntl
import hashlib
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing written into the source folder
sys.path.insert(0, HERE)

import art  # noqa: E402
import sound  # noqa: E402
from recipe import Asset, Python  # noqa: E402

ARCHIVES = ("system", "script", "sound")


def source_assets():
    """The scripts, copied as they are from script/."""
    assets = []
    for name in ("_start.txt", "iv.txt", "config.xml"):
        path = os.path.join(HERE, "script", name)
        assets.append(Asset("script", name, [Python(copy_file, path)], inputs=[path]))
    return assets


def copy_file(out, path):
    shutil.copyfile(path, out)


def read_manifest():
    """members.txt: ARCHIVE MEMBER KIND [WxH] per line, "#" comments."""
    members = []
    with open(os.path.join(HERE, "members.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                members.append((line[0], line[1]))
    return members


def file_hash(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


class Builder:
    def __init__(self, work, jobs, verbose):
        self.work = work
        self.stage = os.path.join(work, "stage")
        self.jobs = jobs
        self.verbose = verbose
        self.stamp_path = os.path.join(work, "stamps.json")
        try:
            with open(self.stamp_path, encoding="utf-8") as f:
                self.stamps = json.load(f)
        except (OSError, ValueError):
            self.stamps = {}
        self.keys = {}

    def out_path(self, asset):
        return os.path.join(self.stage, asset.archive, asset.member)

    def key(self, asset, by_name):
        h = hashlib.sha256(asset.signature().encode("utf-8"))
        for dep in asset.deps:
            h.update(self.keys[dep].encode("ascii"))
        return h.hexdigest()

    def make(self, asset):
        out = self.out_path(asset)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        tmp = os.path.join(self.work, "tmp", asset.archive, asset.member)
        os.makedirs(tmp, exist_ok=True)
        deps = {name: os.path.join(self.stage, name) for name in asset.deps}
        asset.run(out, tmp, deps)
        shutil.rmtree(tmp, ignore_errors=True)
        if not os.path.isfile(out):
            raise RuntimeError("%s/%s: the recipe made no file" % (asset.archive, asset.member))

    def build_members(self, assets):
        by_name = {a.name: a for a in assets}
        for a in assets:
            for d in a.deps:
                if d not in by_name:
                    raise RuntimeError("%s needs %s, which nothing makes" % (a.name, d))
        done, made = set(), 0
        pending = list(assets)
        with concurrent.futures.ThreadPoolExecutor(self.jobs) as pool:
            while pending:
                ready = [a for a in pending if all(d in done for d in a.deps)]
                if not ready:
                    raise RuntimeError("circular picture dependencies")
                pending = [a for a in pending if a not in ready]
                futures = {}
                for a in ready:
                    self.keys[a.name] = self.key(a, by_name)
                    if self.stamps.get(a.name) == self.keys[a.name] and os.path.isfile(self.out_path(a)):
                        continue
                    self.stamps.pop(a.name, None)
                    futures[pool.submit(self.make, a)] = a
                for future in concurrent.futures.as_completed(futures):
                    a = futures[future]
                    future.result()
                    self.stamps[a.name] = self.keys[a.name]
                    made += 1
                    if self.verbose:
                        print("demo: made %s" % a.name, flush=True)
                done.update(a.name for a in ready)
                self.save_stamps()
        return made

    def save_stamps(self):
        with open(self.stamp_path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(self.stamps, f, indent=0, sort_keys=True)
        os.replace(self.stamp_path + ".tmp", self.stamp_path)

    def remove_strays(self, assets):
        """Files in the stage that no recipe makes any more would end up in the archives."""
        wanted = {os.path.normpath(self.out_path(a)) for a in assets}
        for archive in ARCHIVES:
            for root, dirs, files in os.walk(os.path.join(self.stage, archive)):
                for name in files:
                    path = os.path.normpath(os.path.join(root, name))
                    if path not in wanted:
                        os.remove(path)

    def pack(self, tool, archive, assets, out):
        tool_hash = file_hash(tool)
        members = sorted((a.member, self.keys[a.name]) for a in assets if a.archive == archive)
        key = hashlib.sha256(json.dumps([tool_hash, members]).encode("utf-8")).hexdigest()
        stamp = "archive:" + os.path.abspath(out)
        if self.stamps.get(stamp) == key and os.path.isfile(out):
            return False
        os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
        subprocess.run([tool, "dpk", "create", out + ".tmp", os.path.join(self.stage, archive)], check=True)
        os.replace(out + ".tmp", out)
        self.stamps[stamp] = key
        self.save_stamps()
        return True

    def write_loose(self, archive, folder):
        """Mirrors the stage of one archive into a folder, copying only what differs."""
        source = os.path.join(self.stage, archive)
        wanted = set()
        for root, dirs, files in os.walk(source):
            for name in files:
                src = os.path.join(root, name)
                rel = os.path.relpath(src, source)
                wanted.add(rel)
                dst = os.path.join(folder, rel)
                if os.path.isfile(dst) and os.path.getsize(dst) == os.path.getsize(src) and file_hash(dst) == file_hash(src):
                    continue
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                shutil.copyfile(src, dst)
        for root, dirs, files in os.walk(folder):
            for name in files:
                path = os.path.join(root, name)
                if os.path.relpath(path, folder) not in wanted:
                    os.remove(path)


def main():
    parser = argparse.ArgumentParser(description="Builds the demo scenario's archives.")
    parser.add_argument("--tool", required=True, help="the velm-tool program")
    parser.add_argument("--data", help="folder for system.dpk, script.dpk and sound.dpk")
    parser.add_argument("--loose", help="folder for system.dpk, script/data and script/sound")
    parser.add_argument("--work", default=os.path.join(HERE, "..", "..", "build", "demo"),
                        help="folder for the made members and the stamps (default build/demo)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not args.data and not args.loose:
        parser.error("give --data, --loose or both")

    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        assets = source_assets() + art.assets() + sound.assets()
        names = [a.name for a in assets]
        if len(set(names)) != len(names):
            raise RuntimeError("two recipes make the same member")
        manifest = set("%s/%s" % m for m in read_manifest())
        missing = sorted(manifest - set(names))
        extra = sorted(set(names) - manifest)
        if missing or extra:
            raise RuntimeError("members.txt and the recipes differ: missing %s, not listed %s" % (missing, extra))

        builder = Builder(work, max(1, args.jobs), args.verbose)
        made = builder.build_members(assets)
        builder.remove_strays(assets)
        tool = os.path.abspath(args.tool)
        packed = 0
        if args.data:
            for archive in ARCHIVES:
                packed += builder.pack(tool, archive, assets, os.path.join(args.data, archive + ".dpk"))
        if args.loose:
            packed += builder.pack(tool, "system", assets, os.path.join(args.loose, "system.dpk"))
            builder.write_loose("script", os.path.join(args.loose, "script", "data"))
            builder.write_loose("sound", os.path.join(args.loose, "script", "sound"))
        print("demo: %d members made, %d archives packed, %d members in all" % (made, packed, len(assets)))


if __name__ == "__main__":
    try:
        main()
    except (RuntimeError, OSError, subprocess.CalledProcessError) as e:
        sys.exit("demo: %s" % e)
