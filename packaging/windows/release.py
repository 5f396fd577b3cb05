#!/usr/bin/python3
"""release.py BUILD ZIP: the files published beside the Windows zip, made from the zip itself
and from BUILD/windows-release.json (the project's version, names and download address, as
cmake/WindowsRelease.cmake wrote them), so that none can disagree with the zip:

  BUILD/SHA256SUMS                    the zip's SHA-256 sum, as sha256sum writes it
  BUILD/winget/rootfind.rootfind*.yaml  the winget manifest (version, installer, default locale):
                                      a portable install of the program in the zip
  BUILD/scoop/rootfind.json           the scoop manifest

The program is the zip's one .exe; its name is the command (rootfind).
"""
import hashlib
import json
import os
import shutil
import sys
import zipfile
from urllib.parse import urlsplit

IDENTIFIER = "rootfind.rootfind"
MANIFEST_VERSION = "1.6.0"
SCHEMA = "https://aka.ms/winget-manifest.{}.1.6.0.schema.json"


def yaml_file(path, kind, fields):
    """A winget manifest: the schema line, then a field a line, each scalar a double-quoted
    string (JSON's form is YAML's), a list of records in block style."""
    lines = [f"# yaml-language-server: $schema={SCHEMA.format(kind)}"]
    for key, value in fields:
        if isinstance(value, list):
            lines.append(f"{key}:")
            for record in value:
                for i, (name, item) in enumerate(record.items()):
                    lines.append(f"{'  - ' if i == 0 else '    '}{name}: {json.dumps(item)}")
        else:
            lines.append(f"{key}: {json.dumps(value)}")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def arguments(program):
    """BUILD and ZIP from the command line, and what the build says of the release."""
    if len(sys.argv) != 3:
        sys.exit(f"usage: {program} BUILD ZIP")
    build, zip_path = sys.argv[1:]
    with open(os.path.join(build, "windows-release.json"), encoding="utf-8") as f:
        return build, zip_path, json.load(f)


def main():
    build, zip_path, release = arguments("release.py")
    name = os.path.basename(zip_path)
    if name != release["zip"]:
        sys.exit(f"release: the zip is {name}, but the build makes {release['zip']}")
    with open(zip_path, "rb") as f:
        sha256 = hashlib.sha256(f.read()).hexdigest()
    with zipfile.ZipFile(zip_path) as archive:
        programs = [m for m in archive.namelist() if m.lower().endswith(".exe")]
    if len(programs) != 1:
        sys.exit(f"release: {name} holds {len(programs)} programs, not one")
    program = programs[0]
    command = os.path.splitext(os.path.basename(program))[0]
    version = release["version"]

    with open(os.path.join(build, "SHA256SUMS"), "w", encoding="ascii", newline="\n") as f:
        f.write(f"{sha256}  {name}\n")

    winget = os.path.join(build, "winget")
    shutil.rmtree(winget, ignore_errors=True)
    os.makedirs(winget)
    head = [("PackageIdentifier", IDENTIFIER), ("PackageVersion", version)]
    tail = [("ManifestVersion", MANIFEST_VERSION)]
    yaml_file(os.path.join(winget, f"{IDENTIFIER}.yaml"), "version",
              head + [("DefaultLocale", "en-US"), ("ManifestType", "version")] + tail)
    yaml_file(os.path.join(winget, f"{IDENTIFIER}.installer.yaml"), "installer", head + [
        ("InstallerType", "zip"),
        ("NestedInstallerType", "portable"),
        ("NestedInstallerFiles", [{"RelativeFilePath": program, "PortableCommandAlias": command}]),
        ("Installers", [{"Architecture": "x64", "InstallerUrl": release["url"],
                         "InstallerSha256": sha256.upper()}]),
        ("ManifestType", "installer")] + tail)
    yaml_file(os.path.join(winget, f"{IDENTIFIER}.locale.en-US.yaml"), "defaultLocale", head + [
        ("PackageLocale", "en-US"),
        ("Publisher", release["authors"]),
        ("PackageName", "rootfind"),
        ("License", "MIT"),
        ("Copyright", release["copyright"]),
        ("ShortDescription", release["description"]),
        ("Moniker", command),
        ("ManifestType", "defaultLocale")] + tail)

    scoop = os.path.join(build, "scoop")
    shutil.rmtree(scoop, ignore_errors=True)
    os.makedirs(scoop)
    with open(os.path.join(scoop, "rootfind.json"), "w", encoding="utf-8", newline="\n") as f:
        json.dump({"version": version, "description": release["description"], "license": "MIT",
                   "url": release["url"], "hash": sha256, "bin": program}, f, indent=4)
        f.write("\n")

    print(f"release: SHA256SUMS, winget/ and scoop/ beside {name} ({sha256})")
    if urlsplit(release["url"]).hostname.endswith(".invalid"):
        print(f"release: the download address {release['url']} is a placeholder; "
              "configure ROOTFIND_RELEASE_URL with the folder the zip is published in")


if __name__ == "__main__":
    main()
