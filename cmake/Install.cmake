# The installed layout, the same as the build tree's so that the program
# finds everything the same way from /proc/self/exe:
#   <prefix>/bin/velmora                  the program
#   <prefix>/lib/libtarn*.so              the framework libraries
#   <prefix>/lib/velmora/*.xp             the plug-ins, the only folder they load from
#   <prefix>/share/velmora/               "%AppData": the start-up script and rsc/
#   <prefix>/share/applications/velmora.desktop, the icon and the MIME types
# Nothing installed is writable by group or others: the plug-in manager
# refuses a module whose file or folders are.

set(VELMORA_INSTALL_BIN bin)
set(VELMORA_INSTALL_LIB lib)
set(VELMORA_INSTALL_PLUGINS lib/velmora)
set(VELMORA_INSTALL_DATA share/velmora)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(velmora_code_perms OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(velmora_data_perms OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Each file finds the libraries by its own place, wherever the prefix is.
set_target_properties(velmora PROPERTIES INSTALL_RPATH "\$ORIGIN/../${VELMORA_INSTALL_LIB}")
set_target_properties(tarnc tarnw tarne PROPERTIES INSTALL_RPATH "\$ORIGIN")
set(velmora_plugins veldb velcmds DraftOps WireLink CipherBox)
set_target_properties(${velmora_plugins} PROPERTIES INSTALL_RPATH "\$ORIGIN/..")

install(TARGETS velmora RUNTIME DESTINATION ${VELMORA_INSTALL_BIN} PERMISSIONS ${velmora_code_perms})
install(TARGETS tarnc tarnw tarne LIBRARY DESTINATION ${VELMORA_INSTALL_LIB} PERMISSIONS ${velmora_code_perms})
install(TARGETS ${velmora_plugins} LIBRARY DESTINATION ${VELMORA_INSTALL_PLUGINS}
        PERMISSIONS ${velmora_code_perms})

# "%AppData": the start-up script and the resource folder (which may be empty).
install(FILES ${PROJECT_SOURCE_DIR}/resources/velmora.ini DESTINATION ${VELMORA_INSTALL_DATA}
        PERMISSIONS ${velmora_data_perms})
install(DIRECTORY DESTINATION ${VELMORA_INSTALL_DATA}/rsc)
install(FILES ${CMAKE_BINARY_DIR}/resources/rsc/BlueArrow.cur ${CMAKE_BINARY_DIR}/resources/rsc/customcmenu.png
        DESTINATION ${VELMORA_INSTALL_DATA}/rsc PERMISSIONS ${velmora_data_perms})
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/rsc)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/rsc/ DESTINATION ${VELMORA_INSTALL_DATA}/rsc
          FILE_PERMISSIONS ${velmora_data_perms})
endif()

# The desktop entry, its icon (drawn from a text pixel map like the pack's
# pictures) and the drawing files' MIME types.
set(velmora_desktop_src ${PROJECT_SOURCE_DIR}/resources/desktop)
set(velmora_icon ${CMAKE_BINARY_DIR}/desktop/velmora.png)
add_custom_command(OUTPUT ${velmora_icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop
  COMMAND velmora_imggen ${velmora_desktop_src}/velmora.pix ${velmora_icon}
  DEPENDS velmora_imggen ${velmora_desktop_src}/velmora.pix
  VERBATIM)
add_custom_target(velmora_icon ALL DEPENDS ${velmora_icon})
install(FILES ${velmora_icon} DESTINATION share/icons/hicolor/48x48/apps PERMISSIONS ${velmora_data_perms})
install(FILES ${velmora_desktop_src}/velmora-mime.xml DESTINATION share/mime/packages RENAME velmora.xml
        PERMISSIONS ${velmora_data_perms})
# The entry names the program by its installed path, known only when the
# install runs (the prefix may be given then).
install(CODE "set(VELMORA_DESKTOP_IN \"${velmora_desktop_src}/velmora.desktop.in\")
set(VELMORA_DESKTOP_OUT \"${CMAKE_BINARY_DIR}/desktop/velmora.desktop\")
set(VELMORA_PROGRAM_DIR ${VELMORA_INSTALL_BIN})
include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktop.cmake\")")
