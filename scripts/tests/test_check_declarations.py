"""The duplicate-declaration check on small trees: each case writes a few
headers and expects the check to pass, or to fail naming one key."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-declarations.py")

BASE = "enum : MSGID {\n  MSGC_NET = 0x8400,\n};\n"
IDS = "plugins/db/include/db/Ids.h"
CLASSES = ("inline constexpr uint32_t kClassBase = 0x60000;\ninline constexpr uint32_t kClassLine2 = 0x60002;\n"
           "inline constexpr uint32_t kClassCir2 = 0x60006;\ninline constexpr uint32_t kClassSymRef = 0x6000C;\n")

CMDS = "engine/include/tarne/Cmd.h"
CMD_IDS = ("enum : MSGID {\n  MSGC_CMDMGR = 0x3C00,\n  MSGC_MASK = 0xFFFFFF00,\n};\nenum : MSGID {\n"
           "  MSG_CmdMgrRunCmd = 15360,\n  MSG_CmdMgrPrompt = 15382,\n  MSG_CmdMgrNote = 15386,\n"
           "  MSG_CmdMgrSlot = MSGC_CMDMGR | 0x0A,\n};\n")
SWITCH = ("void* Mgr::Msg(MSGID idMsg, MPPTR mp) {\n  switch (idMsg) {\n    case MSG_CmdMgrPrompt:\n    case %s:\n"
          "      return ToPrompt(idMsg, mp);\n  }\n  return nullptr;\n}\n")

# (name, {path: text}, baseline lines or None, expected key in the output or None for a pass)
CASES = [
    ("one declaration", {"core/include/a.h": "enum : MSGID {\n  MSG_A = 1,  // MSGS_A*\n};\nstruct MSGS_A {\n  int x;\n};\n"},
     None, None),
    ("a name in two files", {"core/include/a.h": "enum : MSGID { MSG_A = 1 };\n",
                             "plugins/p/b.cpp": "enum : MSGID {\n  MSG_A = 1,\n};\n"}, None, "MSG_A is declared"),
    ("a constant copy", {"core/include/a.h": "enum : MSGID {\n  MSG_A = 1,\n};\n",
                         "engine/x/c.cpp": "constexpr MSGID MSG_A = 1;\n"}, None, "MSG_A is declared"),
    ("two values in one file", {"ui/include/a.h": "namespace R1 {\nenum : MSGID {\n  MSG_A = 1,\n};\n}\n"
                                                  "namespace R2 {\nenum : MSGID {\n  MSG_A = 2,\n};\n}\n"},
     None, "MSG_A is declared"),
    ("one name per receiver in one file", {"ui/include/a.h": "namespace R1 {\nenum : MSGID {\n  MSG_A = 1,\n};\n}\n"
                                                             "namespace R2 {\nenum : MSGID {\n  MSG_A = 1,\n};\n}\n"},
     None, None),
    ("a number under a second name", {"core/include/a.h": BASE + "enum : MSGID {\n  MSG_A = MSGC_NET | 0x05,\n};\n",
                                      "plugins/p/b.h": "enum : MSGID {\n  MSG_AId = 33797,\n};\n"}, None, "id 33797"),
    ("an alias of a declared id", {"core/include/a.h": "enum : MSGID {\n  MSG_A = 7,\n};\n",
                                   "plugins/p/b.h": "enum : MSGID {\n  MSG_B = MSG_A,\n};\n"}, None, None),
    ("a record in two files", {"core/include/a.h": "struct MSGS_A {\n  int x;\n};\n",
                               "engine/x/c.cpp": "namespace {\nstruct MSGS_A {\n  int y;\n};\n}\n"}, None,
     "record MSGS_A"),
    ("declarations, uses and comments are not definitions",
     {"core/include/a.h": "struct MSGS_A {\n  int x;\n};\nenum : MSGID {\n  MSG_A = 1,\n};\n",
      "engine/x/c.cpp": "struct MSGS_A;\n// MSG_A = 1 as the peer says\nbool f(MSGID id) { return id == MSG_A; }\n"
                        "const char* t = \"MSG_A = 2\";\n"}, None, None),
    ("a copy the baseline lists", {"core/include/a.h": "enum : MSGID { MSG_A = 1 };\n",
                                   "plugins/p/b.h": "enum : MSGID { MSG_A = 1 };\n"}, ["MSG_A  # to merge"], None),
    ("a merged copy left in the baseline", {"core/include/a.h": "enum : MSGID { MSG_A = 1 };\n"}, ["MSG_A"],
     "MSG_A is declared once now"),
    # Class codes of the drawing.
    ("a class code in two files", {IDS: CLASSES, "plugins/cmds/Cmds.h": "enum : uint32_t {\n  kClassLine2 = 0x60002,\n};\n"},
     None, "kClassLine2 is declared"),
    ("a class code under a second name", {IDS: CLASSES, "plugins/ops/Ops.h": "inline constexpr int32_t kClassCircle2 = 0x60006;\n"},
     None, "class 0x60006"),
    ("a later enumerator of a one-line enum", {IDS: CLASSES, "plugins/cmds/Sym.cpp":
                                               "enum : uint32_t { kClassSymDef = 0x6000B, kClassSymRef = 0x6000C };\n"},
     None, "kClassSymRef is declared"),
    ("aliases, and constants that are no class codes",
     {IDS: CLASSES, "plugins/db/file/Unknown.h": "inline constexpr uint32_t kClassUnknownIB = kClassBase;\n",
      "plugins/db/heap/Heap.cpp": "constexpr size_t kClasses = 40;\n",
      "plugins/db/views/Cull.h": "  static constexpr uint32_t kClasses = 40;\n",
      "engine/dialogs/Wizard.cpp": "constexpr uint32_t kGridId = 600, kClassId = 601;\n",
      "engine/dialogs/Other.cpp": "constexpr uint32_t kClassId = 7;\n"}, None, None),
    ("a class code under a name of another form", {IDS: CLASSES, "engine/edit/Cut.cpp":
                                                   "enum : uint32_t {\n  kLineClass = 0x60002,\n  kOther = 3\n};\n"},
     None, "class 0x60002 has 2 declarations"),
    ("each class's own constant of one name", {IDS: CLASSES, "plugins/db/A.h": "  static constexpr uint32_t kOType = 0x60024;\n",
                                               "plugins/db/B.h": "  static constexpr uint32_t kOType = 0x60096;\n"},
     None, None),
    ("a class code copy the baseline lists", {IDS: CLASSES, "engine/edit/Path.cpp": "constexpr uint32_t kClassLine2 = 0x60002;\n"},
     ["kClassLine2  # the engine cannot include the plug-in's header"], None),
    # Message ids written as numbers where a declared name exists.
    ("a number in a message switch", {CMDS: CMD_IDS, "engine/c/Mgr.cpp": SWITCH % "15386"}, None,
     "engine/c/Mgr.cpp:4: message id 15386 is written as a number; its name is MSG_CmdMgrNote"),
    ("the name in a message switch", {CMDS: CMD_IDS, "engine/c/Mgr.cpp": SWITCH % "MSG_CmdMgrNote"}, None, None),
    ("numbers of a switch over something else",
     {CMDS: CMD_IDS, "engine/g/Font.cpp": "int f(int n) {\n  switch (n) {\n    case 15386:\n      return 1;\n"
                                          "    case 2:\n      return 2;\n  }\n  return 0;\n}\n"}, None, None),
    ("an id sent by number", {CMDS: CMD_IDS, "ui/s/W.cpp": "void f(IMObject* o) { o->Msg(15382, 0); }\n"}, None,
     "message id 15382"),
    ("an id sent to a slot by number", {CMDS: CMD_IDS, "ui/s/W.cpp": "void f() { MsgSlot(hCmdMgr, 0x3C0A); }\n"}, None,
     "message id 15370"),
    ("a received id compared with a number",
     {CMDS: CMD_IDS, "app/t/T.cpp": "bool f(MSGID idMsg) { return idMsg == 15386; }\n"}, None, "message id 15386"),
    ("ranges and numbers no id has",
     {CMDS: CMD_IDS, "app/t/T.cpp": "bool f(MSGID idMsg) { return idMsg >= 15360 && idMsg != 15999; }\n"
                                    "void g(IMObject* o) { o->Msg(15999, 0); }\nconstexpr MSGID kNone = 0;\n"},
     None, None),
    ("an id constant of its own", {CMDS: CMD_IDS, "app/t/T.cpp": "constexpr MSGID kNote = 15386;\n"}, None,
     "message id 15386"),
    ("a later constant of a list", {CMDS: CMD_IDS, "app/t/T.cpp": "constexpr MSGID kA = 7, kNote = 15386;\n"}, None,
     "message id 15386"),
    ("a block code in a switch on the block",
     {CMDS: CMD_IDS, "plugins/d/F.cpp": "void* f(MSGID idMsg) {\n  switch (idMsg & MSGC_MASK) {\n    case 0x3C00:\n"
                                        "      return nullptr;\n  }\n  return nullptr;\n}\n"}, None,
     "message id 15360 is written as a number; its name is MSGC_CMDMGR or MSG_CmdMgrRunCmd"),
    ("a block code is no id sent", {CMDS: CMD_IDS, "core/t/T.cpp": "void f(IMObject* o) { o->Msg(0x3C01, 0); }\n"},
     None, None),
    ("a number the allow-list keeps",
     {CMDS: CMD_IDS, "ui/t/T.cpp": "void f(IMObject* o) { o->Msg(15382, 0); }\n",
      "scripts/literal-ids-allowed.txt": "# the subject\nui/t/T.cpp 15382  # the number is the subject\n"},
     None, None),
    ("an allow-list entry that matches nothing",
     {CMDS: CMD_IDS, "ui/t/T.cpp": "void f(IMObject* o) { o->Msg(MSG_CmdMgrPrompt, 0); }\n",
      "scripts/literal-ids-allowed.txt": "ui/t/T.cpp 15382\n"}, None, "ui/t/T.cpp 15382 matches no number"),
]


class CheckDeclarationsTest(unittest.TestCase):
    def test_cases(self):
        for name, files, baseline, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for path, text in files.items():
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                        f.write(text)
                if baseline is not None:
                    os.makedirs(os.path.join(root, "scripts"), exist_ok=True)
                    with open(os.path.join(root, "scripts", "declarations-baseline.txt"), "w") as f:
                        f.write("# merged later\n" + "\n".join(baseline) + "\n")
                run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=300)
                if expected is None:
                    self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                else:
                    self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                    self.assertIn(expected, run.stdout)


if __name__ == "__main__":
    unittest.main()
