// The set-up script's apt steps while another apt run holds one of apt's
// locks, as a fresh machine's automatic updates do: it says that it waits,
// goes on waiting, and installs once the lock is free. The real apt-get
// runs on a state of its own (APT_CONFIG: no sources, a copy of dpkg's
// status), so the machine's own apt state is neither read for locks nor
// changed; the package asked for is installed already, and dpkg-query is
// made to report it missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "PythonPeer.h"

namespace deps_script_test {
namespace {

// Holds LOCK (a path under the apt state) while the script runs; prints
// whether it said it waits, whether it still ran a while after saying so,
// its status and its output.
constexpr char kDriver[] = R"(
import fcntl, os, shutil, subprocess, tempfile, threading, time
root = tempfile.mkdtemp(prefix='velmora-deps-')
try:
    for d in ('lists/partial', 'cache/archives/partial', 'parts', 'dpkg', 'bin'):
        os.makedirs(os.path.join(root, d))
    shutil.copy('/var/lib/dpkg/status', root + '/dpkg/status')
    open(root + '/sources.list', 'w').close()
    with open(root + '/apt.conf', 'w') as f:
        f.write('Dir::State::Lists "%s/lists";\nDir::Cache "%s/cache";\nDir::State::status "%s/dpkg/status";\n'
                'Dir::Etc::sourcelist "%s/sources.list";\nDir::Etc::sourceparts "%s/parts";\n' % ((root,) * 5))
    stubs = {'dpkg-query': '#!/bin/sh\n[ "$3" = xvfb ] && exit 1\nexec /usr/bin/dpkg-query "$@"\n',
             'sudo': '#!/bin/sh\nexec "$@"\n'}
    for name, text in stubs.items():
        with open(os.path.join(root, 'bin', name), 'w') as f:
            f.write(text)
        os.chmod(os.path.join(root, 'bin', name), 0o755)
    env = dict(os.environ, APT_CONFIG=root + '/apt.conf', PATH=root + '/bin:' + os.environ['PATH'],
               APT_LOCK_WAIT='300')
    held = open(os.path.join(root, LOCK), 'w')
    fcntl.lockf(held, fcntl.LOCK_EX)
    p = subprocess.Popen(['bash', SCRIPT], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True)
    out = []
    said = threading.Event()
    def read():
        for line in p.stdout:
            out.append(line)
            if 'waiting for another apt run' in line:
                said.set()
    reader = threading.Thread(target=read)
    reader.start()
    deadline = time.monotonic() + 120
    while not said.is_set() and p.poll() is None and time.monotonic() < deadline:
        said.wait(0.1)
    time.sleep(3)
    waited = said.is_set() and p.poll() is None
    held.close()
    try:
        rc = p.wait(timeout=300)
    except subprocess.TimeoutExpired:
        p.kill()
        rc = 'hung'
    reader.join()
    print('said' if said.is_set() else 'silent', 'waited' if waited else 'ended', rc)
    print(''.join(out))
finally:
    shutil.rmtree(root, ignore_errors=True)
)";

TEST(DepsScript, WaitsForAnotherAptRunsLock) {
  ASSERT_EQ(::access("/usr/bin/apt-get", X_OK), 0)
      << "apt-get is missing: the set-up script needs Debian's apt";
  // The package lists' lock, which apt-get update does not wait for, and
  // dpkg's, which apt-get install waits for on its own.
  for (const char* lock : {"lists/lock", "dpkg/lock-frontend"}) {
    SCOPED_TRACE(lock);
    const std::string script = std::string("SCRIPT = '") + VELMORA_SOURCE_DIR +
                               "/scripts/deps.sh'\nLOCK = '" + lock + "'\n" + kDriver;
    std::string out, err;
    ASSERT_TRUE(vtest::RunPython(script, "", &out, &err, "python3 holds apt's lock and runs the script"))
        << err;
    EXPECT_EQ(out.substr(0, out.find('\n')), "said waited 0") << out << err;
  }
}

}  // namespace
}  // namespace deps_script_test
