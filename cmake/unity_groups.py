#!/usr/bin/env python3
"""Groups each target's sources into unity batches in which no two files both
define the same file-local name (a function, variable, type or enumerator in an
anonymous namespace or declared static, or a macro): together in one
translation unit such names would clash, or worse, quietly take part in each
other's overload resolution.

Input, one target a line: <target> TAB <source>;<source>;...
Output: a CMake script that puts each source into its batch (UNITY_GROUP).
    unity_groups.py <manifest> <batch size> <output.cmake>
"""
import functools
import os
import re
import sys

TOKEN = re.compile(r'namespace\s*(\w+(?:::\w+)*)?\s*\{|extern\s*"C"\s*\{|\{|\}|;')


LEXEME = re.compile(r'''R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'|/\*.*?\*/|//[^\n]*''',
                    re.S)


def strip_comments_and_literals(src):
    """Comments out, string and character literals emptied, in one pass, so
    that a "//" inside a string is not taken for a comment."""
    def keep(m):
        text = m.group(0)
        if text.startswith('/'):
            return ' '
        return '""' if text.endswith('"') else "''"
    return LEXEME.sub(keep, src)


def declared_name(stmt, definition):
    """The name a file-scope declaration introduces, or None."""
    s = re.sub(r'^template\s*<.*?>\s*', '', stmt)
    m = re.match(r'^(?:typedef\s.*?)(\w+)\s*(?:\[[^\]]*\])?\s*$', s)
    if s.startswith('typedef') and m:
        return m.group(1)
    m = re.match(r'^(?:struct|class|union)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)', s)
    if m:
        return m.group(1) if definition else None
    m = re.match(r'^using\s+(\w+)\s*=', s)
    if m:
        return m.group(1)
    if re.match(r'^(?:using\s+namespace|namespace)\b', s):
        return None  # a using-directive or a namespace alias may stand twice
    head = s.split('=')[0]
    if '(' in head:
        m = re.search(r'(?<!::)(?<!\w)(~?\w+)\s*\(', head)
        if m and head[:m.start()].rstrip().endswith('::'):
            return None  # a member or a name of another scope, defined here
        if m and re.fullmatch(r'[A-Z][A-Z0-9_]*', m.group(1)) and head.lstrip().startswith(m.group(1)):
            return None  # a macro's use (a test's definition): its own names are its own
        if m and m.group(1) not in ('alignas', 'decltype', 'sizeof', 'noexcept', '__attribute__', 'static_assert'):
            return m.group(1)
        return None
    m = re.search(r'(\w+)\s*(?:\[[^\]]*\]\s*)*$', head.strip())
    return m.group(1) if m else None


def later_declarators(stmt):
    """The names after the first of "T a = 1, b = 2, c[3]"."""
    if '(' in stmt.split('=')[0] or re.match(r'^(?:struct|class|union|enum|using|typedef|template)\b', stmt):
        return []
    parts, depth, cur = [], 0, ''
    for ch in stmt:
        if ch in '([{<':
            depth += 1
        elif ch in ')]}>':
            depth -= 1
        if ch == ',' and depth == 0:
            parts.append(cur)
            cur = ''
        else:
            cur += ch
    parts.append(cur)
    out = []
    for p in parts[1:]:
        m = re.match(r'\s*\**\s*(\w+)', p)
        if m:
            out.append(m.group(1))
    return out


@functools.lru_cache(maxsize=None)
def opened_namespaces(path):
    """The names of the namespaces a file opens (each part of "a::b")."""
    src = strip_comments_and_literals(open(path, encoding='utf-8', errors='replace').read())
    out = set()
    for m in re.finditer(r'namespace\s+(\w+(?:::\w+)*)\s*\{', src):
        out.update(m.group(1).split('::'))
    return out


def private_namespaces(files):
    """file -> the namespaces only that file of the target opens and no
    other file names: what a file declares inside one of them can meet no
    name of another file, so it cannot clash in a batch."""
    opened = {f: opened_namespaces(f) for f in files}
    used = {f: used_names(f) for f in files}
    out = {}
    for f in files:
        others = [g for g in files if g != f]
        out[f] = {n for n in opened[f] if not any(n in opened[g] or n in used[g] for g in others)}
    return out


def local_names(path, private=frozenset()):
    raw = open(path, encoding='utf-8', errors='replace').read()
    names = set('#' + m.group(1) for m in re.finditer(r'^\s*#\s*define\s+(\w+)', raw, re.M))
    src = strip_comments_and_literals(raw)
    src = re.sub(r'^\s*#.*$', '', src, flags=re.M)
    stack = []  # 'anon', 'ns', 'private' (a namespace of the file's own) or 'block'
    start = 0
    pos = 0
    while True:
        m = TOKEN.search(src, pos)
        if not m:
            break
        tok = m.group(0)
        stmt = ' '.join(src[start:m.start()].split())
        at_ns_scope = all(k != 'block' for k in stack)
        in_anon = 'anon' in stack
        if tok.startswith('namespace'):
            if not m.group(1):
                stack.append('anon')
            else:
                stack.append('private' if set(m.group(1).split('::')) & private else 'ns')
        elif tok.startswith('extern'):
            stack.append('ns')
        else:
            if at_ns_scope and stmt and 'private' not in stack:
                is_static = re.match(r'^(?:(?:inline|constexpr|const|\[\[\w+\]\])\s+)*static\s', stmt)
                # A const or constexpr variable is file-local without being
                # declared so; types and aliases have no linkage at all, so a
                # second one of the same name in the batch clashes too.
                is_const = (re.match(r'^(?:(?:constexpr|const|constinit|\[\[\w+\]\])\s+)+', stmt)
                            and not re.match(r'^(?:\w+\s+)*(?:extern|inline)\s', stmt)
                            and '(' not in stmt.split('=')[0])
                is_type = (re.match(r'^(?:struct|class|union|enum)\b', stmt) and tok == '{') or \
                    re.match(r'^(?:using\s+\w+\s*=|typedef\s)', stmt)
                if in_anon or is_static or is_const or is_type:
                    enum = re.match(r'^enum\b(?:\s+class|\s+struct)?\s*(\w+)?', stmt)
                    if enum and tok == '{':
                        if enum.group(1):
                            names.add(enum.group(1))
                        # Unscoped enumerators join the enclosing scope.
                        if not re.match(r'^enum\s+(class|struct)\b', stmt):
                            end = src.find('}', m.end())
                            for e in re.finditer(r'(?:^|,)\s*(\w+)', src[m.end():end]):
                                names.add(e.group(1))
                    else:
                        name = declared_name(stmt, tok == '{')
                        if name and not name.startswith('operator'):
                            names.add(name)
                        names.update(later_declarators(stmt))
            if tok == '{':
                stack.append('block')
            elif tok == '}':
                if stack:
                    stack.pop()
        start = m.end()
        pos = m.end()
    return names


@functools.lru_cache(maxsize=None)
def used_names(path):
    src = strip_comments_and_literals(open(path, encoding='utf-8', errors='replace').read())
    return set(re.findall(r'[A-Za-z_]\w*', src))


# System headers whose macros take common words (Xlib's Status, Bool, None,
# True, Success...): a file that sees them is compiled on its own.
MACRO_HEAVY = re.compile(r'^\s*#\s*include\s*<X11/', re.M)
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
X11_INCLUDE = re.compile(r'^\s*#\s*include\s*<(X11/[^>]+)>', re.M)


_roots_cache = {}  # folder -> the folders its files' quoted includes are looked for in


def include_roots(path):
    # The answer depends on the file's folder alone; configure asks it for
    # every include of every file, so each folder is worked out once.
    folder = os.path.dirname(path)
    if folder not in _roots_cache:
        _roots_cache[folder] = _find_include_roots(path)
    return _roots_cache[folder]


def _find_include_roots(path):
    root = path
    while root != '/' and not os.path.exists(os.path.join(root, 'CMakeLists.txt')) or \
            os.path.exists(os.path.join(os.path.dirname(root), 'CMakeLists.txt')):
        parent = os.path.dirname(root)
        if parent == root:
            break
        root = parent
    dirs = [os.path.dirname(path)]
    for sub in ('core/include', 'core', 'ui/include', 'ui', 'engine/include', 'engine', 'testsupport', 'app',
                'plugins/veldb', 'plugins/velcmds', 'plugins/draftops', 'plugins/wirelink', 'plugins/cipherbox',
                'fuzz', 'app/tests', 'plugins/veldb/tests', ''):
        dirs.append(os.path.join(root, sub))
    return dirs


_heavy_cache = {}  # file -> whether its own text includes such a header


def includes_heavy_header(path):
    if path not in _heavy_cache:
        try:
            text = open(path, encoding='utf-8', errors='replace').read()
        except OSError:
            text = ''
        _heavy_cache[path] = bool(MACRO_HEAVY.search(text))
    return _heavy_cache[path]


def sees_heavy_macros(path):
    """True when the file or a project header it includes, at any depth,
    includes such a header."""
    seen = {path}
    todo = [path]
    while todo:
        f = todo.pop()
        if includes_heavy_header(f):
            return True
        for cand in direct_includes(f):
            if cand not in seen:
                seen.add(cand)
                todo.append(cand)
    return False


def scope_names(src, names):
    """The names a header declares at namespace scope that a second
    declaration elsewhere would clash with: types, aliases, constants and the
    enumerators of unscoped enums (functions may overload, so they are left
    out)."""
    stack = []  # a namespace's name, '' for extern "C" or an anonymous one, or None for a block
    start = pos = 0
    while True:
        m = TOKEN.search(src, pos)
        if not m:
            break
        tok = m.group(0)
        stmt = ' '.join(re.sub(r'\b[A-Z][A-Z0-9]*_API\b', '', src[start:m.start()]).split())
        if tok.startswith('namespace') or tok.startswith('extern'):
            stack.append(m.group(1) or '' if tok.startswith('namespace') else '')
        else:
            if all(k is not None for k in stack) and stmt:
                scope = '::'.join(k for k in stack if k)
                add = lambda n: names.add((scope, n))
                is_const = (re.match(r'^(?:(?:inline|static|constexpr|const|constinit|\[\[\w+\]\])\s+)*(?:constexpr|const)\s', stmt)
                            and '(' not in stmt.split('=')[0])
                is_type = (re.match(r'^(?:template\s*<.*?>\s*)?(?:struct|class|union|enum)\b', stmt) and tok == '{') or \
                    re.match(r'^(?:using\s+\w+\s*=|typedef\s)', stmt)
                if is_const or is_type:
                    enum = re.match(r'^enum\b(?:\s+class|\s+struct)?\s*(\w+)?', stmt)
                    if enum and tok == '{':
                        if enum.group(1):
                            add(enum.group(1))
                        if not re.match(r'^enum\s+(class|struct)\b', stmt):
                            end = src.find('}', m.end())
                            for e in re.finditer(r'(?:^|,)\s*(\w+)', src[m.end():end]):
                                add(e.group(1))
                    else:
                        name = declared_name(stmt, tok == '{')
                        if name and not name.startswith('operator'):
                            add(name)
            if tok == '{':
                stack.append(None)
            elif tok == '}':
                if stack:
                    stack.pop()
        start = pos = m.end()


_header_cache = {}  # header -> the names scope_names finds in it
_direct_cache = {}  # file -> the project files it includes by quoted name


def direct_includes(path):
    if path not in _direct_cache:
        found = []
        try:
            text = open(path, encoding='utf-8', errors='replace').read()
        except OSError:
            text = ''
        for inc in QUOTED.findall(text):
            for d in include_roots(path):
                cand = os.path.normpath(os.path.join(d, inc))
                if os.path.isfile(cand):
                    found.append(cand)
                    break
        # The X11 headers are followed too: their declarations (KEYCODE,
        # Window...) may clash with ours in a batch of files that see them.
        for inc in X11_INCLUDE.findall(text):
            cand = os.path.join('/usr/include', inc)
            if os.path.isfile(cand):
                found.append(cand)
        _direct_cache[path] = found
    return _direct_cache[path]


def header_declarations(path, used_namespaces=()):
    """(namespace, name) -> the project headers (seen through quoted
    includes, at any depth) that declare it at namespace scope. Two files
    whose headers declare one name in different headers cannot share a batch:
    the second declaration is a redefinition, or makes the name ambiguous. A
    namespace a using-directive brings in counts as the global one too."""
    out = {}
    seen = set()
    todo = [path]
    while todo:
        for cand in direct_includes(todo.pop()):
            if cand not in seen:
                seen.add(cand)
                todo.append(cand)
    for h in seen:
        if h not in _header_cache:
            names = set()
            src = strip_comments_and_literals(open(h, encoding='utf-8', errors='replace').read())
            scope_names(re.sub(r'^\s*#.*$', '', src, flags=re.M), names)
            _header_cache[h] = names
        for scope, n in _header_cache[h]:
            out.setdefault((scope, n), set()).add(h)
            if scope in used_namespaces:
                out.setdefault(('', n), set()).add(h)
    return out


def headers_clash(mine, theirs):
    """True when a name both sides' headers declare comes from a header one
    side does not include."""
    small, large = (mine, theirs) if len(mine) < len(theirs) else (theirs, mine)
    for n, hs in small.items():
        other = large.get(n)
        if other is not None and other != hs:
            return True
    return False


USING = re.compile(r'^\s*using\s+namespace\s+([\w:]+)\s*;', re.M)


def directives(path, private=frozenset()):
    """The namespaces a file's using-directives bring in where they reach the
    files after it in a batch: outside the file's own namespaces."""
    try:
        text = strip_comments_and_literals(open(path, encoding='utf-8', errors='replace').read())
    except OSError:
        return frozenset()
    text = re.sub(r'^\s*#.*$', '', text, flags=re.M)
    out = set()
    stack = []  # True for a namespace of the file's own, False for any other brace
    pos = 0
    scan = re.compile(r'namespace\s*(\w+(?:::\w+)*)?\s*\{|\{|\}|\busing\s+namespace\s+([\w:]+)\s*;')
    while True:
        m = scan.search(text, pos)
        if not m:
            break
        tok = m.group(0)
        if tok.startswith('using'):
            if not any(stack) and not m.group(2).startswith('std'):
                out.add(m.group(2))
        elif tok == '}':
            if stack:
                stack.pop()
        else:
            stack.append(bool(m.group(1)) and bool(set(m.group(1).split('::')) & private))
        pos = m.end()
    return frozenset(out)


def batches(files, size):
    """First fit in source order: a file joins the first batch with room in
    which no other file defines a local name that it uses, and no other file
    uses a local name that it defines (a use of a header's name would find the
    other file's local one too)."""
    groups = []  # [local names, used names, count, directives, header declarations, heavy]
    out = []
    private = private_namespaces(files)
    for f in files:
        try:
            mine, used = local_names(f, private[f]), used_names(f)
        except OSError:
            mine, used = set(), set()
        mine_plain = {n.lstrip('#') for n in mine}
        # A using-directive reaches every later file of the batch: files
        # batch only with files that bring in the same namespaces.
        # The batch's files are compiled in source order, so a file may join
        # when it brings in every namespace the files before it do: it then
        # sees no directive it lacks itself.
        key = directives(f, private[f])
        decls = header_declarations(f, key)
        # The macros of such headers reach every later file: files that see
        # them batch only with each other.
        heavy = sees_heavy_macros(f)
        for i, g in enumerate(groups):
            if g[2] < size and g[5] == heavy and g[3] <= key and not (g[0] & used) and not (mine_plain & g[1]) and \
                    not headers_clash(decls, g[4]):
                g[0] |= mine_plain
                g[1] |= used
                g[2] += 1
                g[3] = key
                for n, hs in decls.items():
                    g[4].setdefault(n, set()).update(hs)
                out.append((f, i))
                break
        else:
            groups.append([set(mine_plain), set(used), 1, key, {n: set(hs) for n, hs in decls.items()}, heavy])
            out.append((f, len(groups) - 1))
    return out


def main():
    manifest, size, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    lines = []
    for row in open(manifest, encoding='utf-8'):
        target, _, sources = row.rstrip('\n').partition('\t')
        files = [s for s in sources.split(';') if s.endswith(('.cpp', '.cc', '.cxx'))]
        if len(files) < 2:
            continue
        for f, g in batches(files, size):
            lines.append(f'set_source_files_properties("{f}" TARGET_DIRECTORY {target} '
                         f'PROPERTIES UNITY_GROUP "{target}_{g}")')
        lines.append(f'set_target_properties({target} PROPERTIES UNITY_BUILD_MODE GROUP)')
    with open(output, 'w', encoding='utf-8') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
