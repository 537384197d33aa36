#!/usr/bin/env python3
"""Builds a package with CPack and tries what a user would get from it.

  package_test.py deb BUILD-DIR APP-ID VERSION       (under dbus-run-session)
      the Debian package: its metadata and dependencies, its files unpacked with dpkg -x,
      the desktop entry and AppStream metadata validated, the unpacked brivo-rezevi-web
      answering a call and the unpacked desktop program, started on a play-root, painting
      its window and opening that folder.
  package_test.py zip WINDOWS-BUILD-DIR VERSION
      the Windows archive: its listing, and its brivo-rezevi-web.exe unpacked and answering
      a call under Wine.
"""
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools'))

MODE = sys.argv[1] if len(sys.argv) > 1 else ''
WORK = tempfile.mkdtemp(prefix='brivo-package-')


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, timeout=kwargs.pop('timeout', 240), **kwargs)
    if result.returncode != 0:
        raise AssertionError(f'{command[0]} failed ({result.returncode}):\n{result.stdout}\n{result.stderr}')
    return result.stdout


def cpack(build_dir, generator):
    out = os.path.join(WORK, 'out')
    run(['cpack', '-G', generator, '--config', os.path.join(build_dir, 'CPackConfig.cmake'), '-B', out])
    made = glob.glob(os.path.join(out, '*.deb' if generator == 'DEB' else '*.zip'))
    if len(made) != 1:
        raise AssertionError(f'cpack made {made}, not one package')
    return made[0]


def make_play_root(name):
    """A valid play-root: one video and one image (validation looks at names, not content)."""
    root = os.path.join(WORK, name)
    for sub, file in (('videos', 'intro.mp4'), ('images', 'logo.png')):
        os.makedirs(os.path.join(root, sub))
        with open(os.path.join(root, sub, file), 'wb') as f:
            f.write(b'\0' * 16)
    return root


def png_size(path):
    with open(path, 'rb') as f:
        head = f.read(24)
    if head[:8] != b'\x89PNG\r\n\x1a\n':
        raise AssertionError(f'{path} is not a PNG')
    return struct.unpack('>II', head[16:24])


def shown(x11, window):
    """What the window shows; nothing while it is not yet mapped."""
    try:
        return x11.pixels(window, 0, 0, *x11.size(window))
    except AssertionError:
        return b''


VALID = {'ok': {'valid': True, 'error': None, 'video_count': 1, 'image_count': 1}}


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build_dir, cls.app_id, cls.version = sys.argv[2:5]
        cls.deb = cpack(cls.build_dir, 'DEB')
        cls.root = os.path.join(WORK, 'root')
        run(['dpkg', '-x', cls.deb, cls.root])
        cls.usr = os.path.join(cls.root, 'usr')

    def test_metadata_names_the_package_its_version_and_computed_dependencies(self):
        info = run(['dpkg-deb', '-I', self.deb])
        print(info)
        fields = dict(line.split(': ', 1) for line in run(
            ['dpkg-deb', '-f', self.deb, 'Package', 'Version', 'Architecture', 'Depends', 'Maintainer',
             'Section']).splitlines() if ': ' in line)
        self.assertEqual(fields['Package'], 'brivo-rezevi')
        self.assertEqual(fields['Version'], self.version)
        self.assertEqual(fields['Architecture'], run(['dpkg', '--print-architecture']).strip())
        depends = {d.split('(')[0].strip() for d in fields['Depends'].split(',')}
        # From the binaries, not a hand-kept list: the window's toolkit and web view, and ICU.
        for library in ('libc6', 'libgtk-3-0', 'libwebkit2gtk-4.1-0', 'libglib2.0-0', 'libstdc++6'):
            self.assertIn(library, depends)
        self.assertTrue(any(d.startswith('libicu') for d in depends), fields['Depends'])
        # Each library the package depends on has its notice (the C library is the system's own).
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'third_party.json')) as f:
            noticed = {name for entry in json.load(f)['libraries'] for name in entry.get('debian', [])}
        self.assertEqual(sorted(depends - noticed - {'libc6'}), [], 'dependencies without a third-party notice')
        # Nothing runs at install time: in particular nothing makes us the default for folders.
        control = os.path.join(WORK, 'control')
        run(['dpkg-deb', '-e', self.deb, control])
        self.assertEqual(sorted(os.listdir(control)), ['control', 'md5sums'])

    def test_installs_the_programs_desktop_files_icons_and_notices(self):
        expected = [
            'bin/brivo-rezevi', 'bin/brivo-rezevi-web', 'libexec/brivo-rezevi/brivo-rezevi-media-worker',
            f'share/applications/{self.app_id}.desktop', f'share/metainfo/{self.app_id}.metainfo.xml',
            'share/doc/brivo-rezevi/copyright', 'share/doc/brivo-rezevi/THIRD-PARTY-NOTICES.txt',
        ] + [f'share/icons/hicolor/{s}x{s}/apps/{self.app_id}.png' for s in (32, 48, 128, 256)]
        found = sorted(os.path.relpath(os.path.join(folder, name), self.usr)
                       for folder, _, names in os.walk(self.usr) for name in names)
        self.assertEqual(found, sorted(expected))
        self.assertEqual(os.listdir(self.root), ['usr'])
        for size in (32, 48, 128, 256):
            self.assertEqual(png_size(os.path.join(self.usr, f'share/icons/hicolor/{size}x{size}/apps/{self.app_id}.png')),
                             (size, size))
        with open(os.path.join(self.usr, 'share/doc/brivo-rezevi/THIRD-PARTY-NOTICES.txt')) as f:
            notices = f.read()
        for library in ('WebKitGTK', 'React Flow', 'nlohmann/json', 'Boost Software License'):
            self.assertIn(library, notices)

    def test_desktop_entry_and_appstream_metadata_validate(self):
        entry = os.path.join(self.usr, f'share/applications/{self.app_id}.desktop')
        run(['desktop-file-validate', entry])
        metainfo = os.path.join(self.usr, f'share/metainfo/{self.app_id}.metainfo.xml')
        print(run(['appstreamcli', 'validate', '--no-net', metainfo]))
        with open(entry) as f:
            keys = dict(line.split('=', 1) for line in f.read().splitlines() if '=' in line and not line.startswith('#'))
        self.assertEqual(keys['Exec'], 'brivo-rezevi %f')
        self.assertEqual(keys['Icon'], self.app_id)
        self.assertEqual(keys['MimeType'], 'inode/directory;')
        with open(metainfo) as f:
            self.assertIn(f'<release version="{self.version}"', f.read(), 'the metadata names this release')

    def test_installed_web_host_answers_a_call(self):
        root = make_play_root('web-root')
        answer = run([os.path.join(self.usr, 'bin/brivo-rezevi-web'), 'invoke', 'validate_play_root',
                      json.dumps({'path': root})], env=self.isolated_env())
        self.assertEqual(json.loads(answer), VALID)

    def test_installed_host_finds_its_media_helper_in_libexec(self):
        video = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'backend', 'media', 'testdata', 'tiny.ogv')
        answer = run([os.path.join(self.usr, 'bin/brivo-rezevi-web'), 'invoke', 'probe_media_duration',
                      json.dumps({'filePath': os.path.abspath(video)})], env=self.isolated_env())
        self.assertEqual(json.loads(answer), {'ok': 1000})

    def test_installed_desktop_program_paints_its_window_and_opens_the_folder_it_was_given(self):
        from x11 import X11
        from xvfb import start_xvfb
        root = make_play_root('desktop-root')
        xvfb, display = start_xvfb()
        env = self.isolated_env()
        env['DISPLAY'] = display
        app = subprocess.Popen([os.path.join(self.usr, 'bin/brivo-rezevi'), root], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        x11 = X11(display)
        try:
            window = None
            deadline = time.monotonic() + 60
            # The page names the window once it runs; the window then shows more than one colour.
            while time.monotonic() < deadline and app.poll() is None:
                window = x11.window_titled('Brivo Rezevi')
                if window and len(set(shown(x11, window)[::4 * 97])) > 1:
                    break
                time.sleep(0.1)
            else:
                raise AssertionError(f'no painted window (exit {app.poll()}): {app.stderr.read() if app.poll() else ""}')
            # Opening the folder given on the command line remembers it, as the start screen does.
            settings = os.path.join(env['XDG_CONFIG_HOME'], self.app_id, 'settings.json')
            while time.monotonic() < deadline and not os.path.exists(settings):
                time.sleep(0.1)
            with open(settings) as f:
                self.assertEqual(json.load(f)['last_play_root'], root)
        finally:
            app.kill()
            app.wait(timeout=10)
            x11.close()
            xvfb.terminate()
            xvfb.wait(timeout=10)

    @staticmethod
    def isolated_env():
        env = dict(os.environ)
        for name in ('XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_DATA_HOME'):
            env[name] = tempfile.mkdtemp(prefix=name.lower() + '-', dir=WORK)
        env.pop('WAYLAND_DISPLAY', None)
        return env


class WindowsArchive(unittest.TestCase):
    def test_archive_holds_the_programs_and_notices_and_its_web_host_answers_under_wine(self):
        build_dir, version = sys.argv[2:4]
        archive = cpack(build_dir, 'ZIP')
        with zipfile.ZipFile(archive) as z:
            names = sorted(z.namelist())
            print('\n'.join(f'{i.file_size:>10}  {i.filename}' for i in z.infolist()))
            folder = f'brivo-rezevi-{version}-win64/'
            expected = ['brivo-rezevi-web.exe', 'LICENSE.txt', 'THIRD-PARTY-NOTICES.txt']
            # The desktop program goes in once the Windows build makes it.
            if os.path.exists(os.path.join(build_dir, 'brivo-rezevi.exe')):
                expected.append('brivo-rezevi.exe')
            self.assertEqual(names, sorted(folder + name for name in expected))
            notices = z.read(folder + 'THIRD-PARTY-NOTICES.txt').decode()
            for library in ('mingw-w64', 'React Flow', 'nlohmann/json', 'Boost Software License'):
                self.assertIn(library, notices)
            unpacked = os.path.join(WORK, 'unpacked')
            z.extractall(unpacked)
        root = make_play_root('wine-root')
        web = os.path.join(unpacked, folder, 'brivo-rezevi-web.exe')
        answer = run(['wine', web, 'invoke', 'validate_play_root',
                      json.dumps({'path': 'Z:' + root.replace('/', '\\')})], timeout=120)
        # Wine may print its own lines before ours; the answer is the last.
        self.assertEqual(json.loads(answer.strip().splitlines()[-1]), VALID)


if __name__ == '__main__':
    tests = {'deb': DebianPackage, 'zip': WindowsArchive}.get(MODE)
    if tests is None:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(tests)
        result = unittest.TextTestRunner(verbosity=2).run(suite)
        sys.exit(0 if result.wasSuccessful() else 1)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
