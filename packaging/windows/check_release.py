#!/usr/bin/python3
"""check_release.py BUILD ZIP: the Windows release as a user and the package managers meet it,
checked against the zip itself and the project's version and names (BUILD/windows-release.json):

- the zip holds rootfind.exe, README.txt and LICENSE; README.txt is ASCII with CR LF at every
  line's end and names the version, the zip and how to check its sum; the program in it carries
  its resources for this version (tests/windows/CheckResources.py);
- SHA256SUMS gives the zip's sum;
- the winget manifest (version, installer, default locale files, read as YAML) and the scoop
  manifest (JSON) give, field by field, the version, the download address, the zip's sum, the
  program in the zip and its command, the licence and the names.

Says every fault found and fails with them."""
import hashlib
import json
import os
import subprocess
import sys
import tempfile
import zipfile

import yaml

from release import arguments

HERE = os.path.dirname(os.path.abspath(__file__))
MEMBERS = {"rootfind.exe", "README.txt", "LICENSE"}
# Every field the manifests hold is checked below: one that is not is a fault.
WINGET_COMMON = {"PackageIdentifier", "PackageVersion", "ManifestType", "ManifestVersion"}
WINGET_FIELDS = {
    "version": WINGET_COMMON | {"DefaultLocale"},
    "installer": WINGET_COMMON | {"InstallerType", "NestedInstallerType", "NestedInstallerFiles", "Installers"},
    "defaultLocale": WINGET_COMMON | {"PackageLocale", "Publisher", "PackageName", "License", "Copyright",
                                      "ShortDescription", "Moniker"},
}
SCOOP_FIELDS = {"version", "description", "license", "url", "hash", "bin"}
faults = []


def expect(what, got, wanted):
    if got != wanted:
        faults.append(f"{what} is {got!r}, not {wanted!r}")


def check_zip(archive, release):
    names = archive.namelist()
    expect("the zip's files", sorted(names), sorted(MEMBERS))
    if "README.txt" not in names:
        return
    readme = archive.read("README.txt")
    lines = readme.split(b"\n")
    bare = [number for number, line in enumerate(lines[:-1], 1) if not line.endswith(b"\r")]
    if bare or b"\r" in b"".join(line[:-1] for line in lines[:-1]) + lines[-1]:
        faults.append(f"README.txt has line ends other than CR LF (lines {bare[:5]} end in a bare LF)")
    if not readme.endswith(b"\r\n"):
        faults.append("README.txt's last line has no CR LF")
    if not readme.isascii():
        faults.append("README.txt is not ASCII")
    text = readme.decode("ascii", "replace")
    for needed in (release["version"], release["zip"], "SHA256SUMS", "not signed", "LICENSE"):
        if needed not in text:
            faults.append(f"README.txt does not name {needed!r}")


def check_program(archive, release):
    with tempfile.TemporaryDirectory() as folder:
        program = archive.extract("rootfind.exe", folder)
        run = subprocess.run([sys.executable, os.path.join(HERE, "../../tests/windows/CheckResources.py"),
                              program, release["version"], release["description"]],
                             capture_output=True, text=True)
    if run.returncode != 0:
        faults.append("the zip's rootfind.exe: " + (run.stderr or run.stdout).strip())


def check_winget(folder, release, sha256, members):
    manifests = {}
    for file in sorted(os.listdir(folder)):
        with open(os.path.join(folder, file), encoding="utf-8") as f:
            manifest = yaml.safe_load(f)
        manifests[manifest.get("ManifestType")] = (file, manifest)
    expect("winget's manifest types", sorted(manifests), ["defaultLocale", "installer", "version"])
    if len(manifests) != 3:
        return
    identifier = manifests["version"][1].get("PackageIdentifier")
    for kind, (file, manifest) in manifests.items():
        expect(f"winget {file}: ManifestVersion", manifest.get("ManifestVersion"), "1.6.0")
        expect(f"winget {file}: PackageIdentifier", manifest.get("PackageIdentifier"), identifier)
        expect(f"winget {file}: PackageVersion", manifest.get("PackageVersion"), release["version"])
        wanted = {"version": f"{identifier}.yaml", "installer": f"{identifier}.installer.yaml",
                  "defaultLocale": f"{identifier}.locale.{manifest.get('PackageLocale')}.yaml"}[kind]
        expect(f"winget {kind} manifest's file name", file, wanted)
    version = manifests["version"][1]
    locale = manifests["defaultLocale"][1]
    expect("winget DefaultLocale", version.get("DefaultLocale"), locale.get("PackageLocale"))

    installer = manifests["installer"][1]
    expect("winget InstallerType", installer.get("InstallerType"), "zip")
    expect("winget NestedInstallerType", installer.get("NestedInstallerType"), "portable")
    nested = installer.get("NestedInstallerFiles") or [{}]
    expect("winget NestedInstallerFiles count", len(nested), 1)
    expect("winget RelativeFilePath", nested[0].get("RelativeFilePath") in members, True)
    expect("winget RelativeFilePath", nested[0].get("RelativeFilePath"), "rootfind.exe")
    expect("winget PortableCommandAlias", nested[0].get("PortableCommandAlias"), "rootfind")
    expect("winget NestedInstallerFiles' fields", sorted(nested[0]), ["PortableCommandAlias", "RelativeFilePath"])
    installers = installer.get("Installers") or [{}]
    expect("winget Installers count", len(installers), 1)
    expect("winget Architecture", installers[0].get("Architecture"), "x64")
    expect("winget InstallerUrl", installers[0].get("InstallerUrl"), release["url"])
    expect("winget InstallerSha256", str(installers[0].get("InstallerSha256")).lower(), sha256)
    expect("winget Installers' fields", sorted(installers[0]), ["Architecture", "InstallerSha256", "InstallerUrl"])

    expect("winget Publisher", locale.get("Publisher"), release["authors"])
    expect("winget PackageName", locale.get("PackageName"), "rootfind")
    expect("winget License", locale.get("License"), "MIT")
    expect("winget Copyright", locale.get("Copyright"), release["copyright"])
    expect("winget ShortDescription", locale.get("ShortDescription"), release["description"])
    expect("winget Moniker", locale.get("Moniker"), "rootfind")
    for kind, (file, manifest) in manifests.items():
        expect(f"winget {file}: the fields", sorted(manifest), sorted(WINGET_FIELDS[kind]))


def check_scoop(path, release, sha256, members):
    with open(path, encoding="utf-8") as f:
        manifest = json.load(f)
    expect("scoop version", manifest.get("version"), release["version"])
    expect("scoop url", manifest.get("url"), release["url"])
    expect("scoop hash", str(manifest.get("hash")).lower().removeprefix("sha256:"), sha256)
    expect("scoop bin", manifest.get("bin"), "rootfind.exe")
    expect("scoop bin in the zip", manifest.get("bin") in members, True)
    expect("scoop license", manifest.get("license"), "MIT")
    expect("scoop description", manifest.get("description"), release["description"])
    expect("scoop's fields", sorted(manifest), sorted(SCOOP_FIELDS))


def main():
    build, zip_path, release = arguments("check_release.py")
    name = os.path.basename(zip_path)
    expect("the zip's name", name, release["zip"])
    if not release["url"].endswith("/" + name):
        faults.append(f"the download address {release['url']} is not of {name}")
    with open(zip_path, "rb") as f:
        sha256 = hashlib.sha256(f.read()).hexdigest()
    with zipfile.ZipFile(zip_path) as archive:
        members = set(archive.namelist())
        check_zip(archive, release)
        if "rootfind.exe" in members:
            check_program(archive, release)

    try:
        with open(os.path.join(build, "SHA256SUMS"), encoding="ascii") as f:
            expect("SHA256SUMS", f.read(), f"{sha256}  {name}\n")
        check_winget(os.path.join(build, "winget"), release, sha256, members)
        check_scoop(os.path.join(build, "scoop", "rootfind.json"), release, sha256, members)
    except FileNotFoundError as missing:
        faults.append(f"{missing.filename} is missing")
    if faults:
        sys.exit(f"{zip_path}:\n  " + "\n  ".join(faults))
    print(f"check_release: {name}, SHA256SUMS and the winget and scoop manifests agree")


if __name__ == "__main__":
    main()
