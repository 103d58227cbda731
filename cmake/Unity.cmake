# Unity builds (CMAKE_UNITY_BUILD=ON, as CI builds): every target's sources
# are compiled in batches of CMAKE_UNITY_BUILD_BATCH_SIZE files, in source
# order, by CMake itself. Two files of one target must then not define the
# same file-local name (the tests keep theirs in a namespace named after the
# file). Included last, once every target exists.
if(NOT CMAKE_UNITY_BUILD)
  return()
endif()
set(velmora_unity_batch ${CMAKE_UNITY_BUILD_BATCH_SIZE})
if(NOT velmora_unity_batch)
  set(velmora_unity_batch 8)
endif()

# velmora_unity_apart(<target> <source>...): the given sources see the X11
# headers, whose macros (Status, None, Bool, True...) would reach every file
# after them in a batch: they are batched among themselves, the target's other
# sources among themselves.
function(velmora_unity_apart target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(apart "")
  foreach(src IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${PROJECT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE abs)
    if(NOT EXISTS ${abs})
      message(FATAL_ERROR "velmora_unity_apart(${target}): no source ${src}")
    endif()
    list(APPEND apart ${abs})
  endforeach()
  set(n_apart 0)
  set(n_rest 0)
  foreach(src IN LISTS srcs)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${srcdir} NORMALIZE OUTPUT_VARIABLE abs)
    if(abs IN_LIST apart)
      math(EXPR group "${n_apart} / ${velmora_unity_batch}")
      set(group x11_${group})
      math(EXPR n_apart "${n_apart} + 1")
    else()
      math(EXPR group "${n_rest} / ${velmora_unity_batch}")
      math(EXPR n_rest "${n_rest} + 1")
    endif()
    set_source_files_properties(${abs} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${group})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

file(GLOB x11_platform CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/platform/X11*.cpp)
velmora_unity_apart(tarnw_code ${x11_platform} ui/platform/KeyTable.cpp)
velmora_unity_apart(tarnw_platform_tests ui/platform/tests/BackendInputTest.cpp ui/platform/tests/BackendScreenTest.cpp
                    ui/platform/tests/KeyTableTest.cpp)
velmora_unity_apart(tarnw_draw_text_tests ui/draw/text/tests/TextControlsXclipTest.cpp
                    ui/draw/text/tests/TextEditShellTest.cpp)
velmora_unity_apart(tarnw_shell_clipboard_tests ui/shell/clipboard/tests/X11ClipboardTest.cpp
                    ui/shell/clipboard/tests/X11DndTest.cpp)
velmora_unity_apart(tarnw_shell_popups_tests ui/shell/popups/tests/PopupXvfbTest.cpp)
velmora_unity_apart(tarnw_shell_docs_tests ui/shell/docs/tests/DocWindowsXvfbTest.cpp)
velmora_unity_apart(tarnw_controls_tests ui/controls/tests/MenuBarXvfbTest.cpp)
velmora_unity_apart(tarnw_controls_dialogs_tests ui/controls/dialogs/tests/DialogsXvfbTest.cpp)
velmora_unity_apart(tarne_graphics_controls_tests engine/graphics/controls/tests/CanvasXvfbTest.cpp
                    engine/graphics/controls/tests/TrustDialogXvfbTest.cpp)
velmora_unity_apart(tarne_commands_tests engine/commands/tests/CmdRcvrTest.cpp)
velmora_unity_apart(tarne_dialogs_tests engine/dialogs/tests/DialogsXvfbTest.cpp)
velmora_unity_apart(draftops_tests plugins/draftops/tests/EditOnX11Test.cpp)
file(GLOB app_x11_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/tests/*X11Test.cpp)
velmora_unity_apart(velmora_app_tests ${app_x11_tests})
