# Unity builds (CMAKE_UNITY_BUILD=ON, as CI builds): every target's sources
# are compiled in batches of CMAKE_UNITY_BUILD_BATCH_SIZE files, grouped so
# that no two files of a batch define the same file-local name
# (cmake/unity_groups.py). Included last, once every target exists.
if(NOT CMAKE_UNITY_BUILD)
  return()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(velmora_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    velmora_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

velmora_collect_targets(${PROJECT_SOURCE_DIR} all_targets)
set(manifest "")
foreach(target IN LISTS all_targets)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(OBJECT_LIBRARY|EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY|STATIC_LIBRARY)$")
    continue()
  endif()
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT unity)
    continue()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(files "")
  foreach(src IN LISTS srcs)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${srcdir} NORMALIZE OUTPUT_VARIABLE abs)
    list(APPEND files ${abs})
  endforeach()
  list(LENGTH files count)
  if(count GREATER 1)
    string(APPEND manifest "${target}\t${files}\n")
  endif()
endforeach()

set(unity_manifest ${CMAKE_BINARY_DIR}/unity-manifest.txt)
set(unity_groups ${CMAKE_BINARY_DIR}/unity-groups.cmake)
set(batch ${CMAKE_UNITY_BUILD_BATCH_SIZE})
if(NOT batch)
  set(batch 8)
endif()
# Written only when they change: the groups are included, so a newer file
# would have the build configure itself again and again.
file(WRITE ${unity_manifest}.new "${manifest}")
file(COPY_FILE ${unity_manifest}.new ${unity_manifest} ONLY_IF_DIFFERENT)
execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py ${unity_manifest} ${batch}
                        ${unity_groups}.new
                RESULT_VARIABLE grouped)
if(NOT grouped EQUAL 0)
  message(FATAL_ERROR "cmake/unity_groups.py failed: ${grouped}")
endif()
file(COPY_FILE ${unity_groups}.new ${unity_groups} ONLY_IF_DIFFERENT)
include(${unity_groups})
# The batches are made when the build is configured: a file-local name that
# an edit makes clash is grouped apart at the next configure.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py)
