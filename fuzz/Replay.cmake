# The fuzz targets' entry points over the seeds, in the sanitizer build: each
# target is built with a plain driver (replay.cpp) against the same libraries
# as the tests, and runs as a test over its part of the corpus. The libFuzzer
# build of the same targets stays with scripts/fuzz.sh, for fuzzing proper.
set(fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
set(fuzz_corpus ${CMAKE_BINARY_DIR}/fuzz-corpus)

# Writes the starting images of the image readers, made by our own writers.
add_executable(fuzz_seeds ${fuzz_dir}/seeds.cpp)
target_link_libraries(fuzz_seeds PRIVATE tarnc_code)

add_test(NAME fuzz_corpus
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz-corpus.sh ${fuzz_corpus} $<TARGET_FILE:fuzz_seeds>
                 $<TARGET_FILE:velmora_packer>)
set_tests_properties(fuzz_corpus PROPERTIES FIXTURES_SETUP fuzz_corpus)

# The driver is the same for every target: compiled once.
add_library(fuzz_replay_driver OBJECT ${fuzz_dir}/replay.cpp)
set_target_properties(fuzz_replay_driver PROPERTIES UNITY_BUILD OFF)

# fuzz_replay(<name> <source> LIBS <lib>... [SOURCES <src>...]): one target,
# chosen in its source by FUZZ_TARGET_<name>, as the test fuzz_<name>. A
# target reaches a library's private headers through the library's
# <lib>_internals_for_tests among its LIBS.
function(fuzz_replay name src)
  cmake_parse_arguments(F "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(fuzz_${name} ${fuzz_dir}/${src} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE fuzz_replay_driver)
  # A target's own source is built alone. A target that takes library
  # sources of its own is batched as the libraries are: its folders are
  # many files, and the batches keep apart files whose local names clash.
  if(NOT F_SOURCES)
    set_target_properties(fuzz_${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  target_compile_definitions(fuzz_${name} PRIVATE FUZZ_TARGET_${name} FUZZ_READER_${name})
  target_include_directories(fuzz_${name} PRIVATE ${fuzz_dir})
  # A source serves several targets, each using some of its helpers and
  # values.
  target_compile_options(fuzz_${name} PRIVATE -Wno-unused)
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  add_test(NAME fuzz_${name} COMMAND fuzz_${name} ${fuzz_corpus}/${name})
  set_tests_properties(fuzz_${name} PROPERTIES FIXTURES_REQUIRED fuzz_corpus)
endfunction()

foreach(reader bmp ico jpeg png tiff doror)
  fuzz_replay(${reader} reader.cpp LIBS tarnc_code tarnc_internals_for_tests)
endforeach()
fuzz_replay(pack pack_fuzz.cpp LIBS tarnc_code tarnc_internals_for_tests)
fuzz_replay(rscscript rscscript_fuzz.cpp LIBS tarnc_code tarnc_internals_for_tests)
fuzz_replay(metadata metadata_text_fuzz.cpp LIBS tarnc_code tarnc_internals_for_tests)
foreach(target strparse values ini unescape)
  fuzz_replay(${target} strings_fuzz.cpp LIBS tarnc_code tarnc_internals_for_tests)
endforeach()
foreach(target tokens pathexpand cmdline userdirs registry settings textfile)
  fuzz_replay(${target} svc_fuzz.cpp LIBS tarnc_code tarnc_internals_for_tests)
endforeach()
foreach(target base64 utf zlib)
  fuzz_replay(${target} codec_fuzz.cpp LIBS tarnc_code tarnc_internals_for_tests)
endforeach()
foreach(target arrays serialstr selset)
  fuzz_replay(${target} data_fuzz.cpp LIBS tarnc_code tarnc_internals_for_tests)
endforeach()
foreach(target script codetools)
  fuzz_replay(${target} script_fuzz.cpp LIBS tarnc_code tarnc_internals_for_tests)
endforeach()

# The template interpreter and the shell's readers, over the window framework
# and the shell's start-up fixture of its test kit.
# The template interpreter runs over the window framework's own objects: its
# libFuzzer build compiles the control folders, the text controls and the menu
# bar's popups itself, without the shell.
fuzz_replay(template template_fuzz.cpp LIBS tarnw_code tarnw_testkit)
target_compile_definitions(fuzz_template PRIVATE FUZZ_WITH_FRAMEWORK)
foreach(target menu startup session clipconv urlini cursor font)
  fuzz_replay(${target} shell_fuzz.cpp LIBS tarnw_code tarnw_testkit)
endforeach()

# The drawing fonts and the XML reader, over the engine.
foreach(target fnt shx xml)
  set(src drawfont_fuzz.cpp)
  if(target STREQUAL "xml")
    set(src xml_fuzz.cpp)
  endif()
  fuzz_replay(${target} ${src} LIBS tarne_code tarnw_code tarne_internals_for_tests)
endforeach()

# The drawing database's readers, over the plug-in's code; the drawing's
# object cache and named-object index read their own records too.
set(veldb_internals veldb_internals_for_tests tarne_internals_for_tests)
file(GLOB objstore_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/commands/index/*.cpp)
fuzz_replay(explode veldb_fuzz.cpp LIBS veldb_code ${veldb_internals})
fuzz_replay(drawing veldb_fuzz.cpp LIBS veldb_code ${veldb_internals} SOURCES ${objstore_sources})
fuzz_replay(entbodies entbodies_fuzz.cpp LIBS veldb_code ${veldb_internals})
# A drawing opened, saved in each written generation and opened again, over
# the drawing database whole.
fuzz_replay(roundtrip roundtrip_fuzz.cpp LIBS veldb_code ${veldb_internals})
# A drawing opened and drawn once on a small raster, with the program's fonts.
fuzz_replay(drawview drawview_fuzz.cpp LIBS veldb_code ${veldb_internals})

# The network plug-in's readers of HTTP answers, URL texts and mail.
foreach(target httpreply url mailmsg mailacct)
  set(src net_fuzz.cpp)
  if(target MATCHES "^mail")
    set(src mail_fuzz.cpp)
  endif()
  fuzz_replay(${target} ${src} LIBS WireLink_code wirelink_internals_for_tests)
endforeach()
